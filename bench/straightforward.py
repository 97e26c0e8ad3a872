"""The card tally in plain Python, for comparison only."""
import sys


def main():
    out = sys.stdout
    match_counts = []
    points = 0
    for raw in sys.stdin.buffer:
        line = raw.decode("utf-8").strip()
        out.write("input " + line + "\n")
        _, data = line.split(":", 1)
        winning_part, own_part = data.split("|", 1)
        winning = {int(n) for n in winning_part.split()}
        matches = sum(1 for n in own_part.split() if int(n) in winning)
        if matches:
            points += 2 ** (matches - 1)
        match_counts.append(matches)
    n = len(match_counts)
    out.write(f"\n Ingested {n} Lines\n===================================\n")
    copies = [1] * n
    for k in range(n - 1):
        for j in range(1, match_counts[k] + 1):
            copies[k + j] += copies[k]
    out.write(f"\n Processed {n} Cards\n===================================\n")
    out.write(f"Total Points: \n{points}\nTotal Cards: \n{sum(copies)}\n")


main()
