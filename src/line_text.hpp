// The text of one card line as the reading takes it.
#pragma once

#include <string>
#include <string_view>

namespace tally {

class InputLine;

// Text whose next byte can be read and is not a digit: white space that the
// text was trimmed of, a line feed, or a 0. The plain reading takes that byte
// as the end of the text's last number, so that a run of digits ends without
// a check of the text's end. Only the line reader's lines, trimmed, and
// strings, which keep a 0 after their last byte, make one.
class LineText {
   public:
    // The string must outlive the text, so a temporary one is refused.
    LineText(const std::string& text) : view_(text) {}  // NOLINT(google-explicit-constructor)
    LineText(std::string&&) = delete;

    std::string_view view() const { return view_; }

   private:
    friend class InputLine;
    explicit LineText(std::string_view view) : view_(view) {}

    std::string_view view_;
};

}  // namespace tally
