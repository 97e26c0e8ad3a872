# The card tally in plain awk, for comparison only.
{
    sub(/\r$/, "")
    print "input " $0
    colon = index($0, ":")
    rest = substr($0, colon + 1)
    bar = index(rest, "|")
    nw = split(substr(rest, 1, bar - 1), winning, " ")
    no = split(substr(rest, bar + 1), own, " ")
    delete is_winning
    for (i = 1; i <= nw; i++) is_winning[winning[i] + 0] = 1
    matches = 0
    for (i = 1; i <= no; i++) if ((own[i] + 0) in is_winning) matches++
    if (matches > 0) points += 2 ^ (matches - 1)
    cards++
    match_count[cards] = matches
}
END {
    printf "\n Ingested %d Lines\n===================================\n", cards
    for (k = 1; k <= cards; k++) copies[k] = 1
    for (k = 1; k < cards; k++)
        for (j = 1; j <= match_count[k] && k + j <= cards; j++) copies[k + j] += copies[k]
    for (k = 1; k <= cards; k++) total += copies[k]
    printf "\n Processed %d Cards\n===================================\n", cards
    printf "Total Points: \n%d\nTotal Cards: \n%d\n", points, total
}
