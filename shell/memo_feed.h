#pragma once

#include <functional>

namespace korvel {
class LineSink;
}

namespace korvel::shell {

class SourceMemo;

// Fills the editor with the text that produce writes into its sink. produce runs on a worker
// thread, so that making the text (a decode, a load with its line breaks) and the editor taking
// it in overlap: this thread takes the text in pieces of about 1 MiB and appends them, and
// returns only when produce has returned and every piece it wrote is in the editor. An error
// that ends produce is thrown here after that, with the text written before it in the editor.
//
// Meanwhile the window takes no input; events that are no input, painting among them, go on.
void feedMemo(SourceMemo& memo, const std::function<void(LineSink&)>& produce);

}  // namespace korvel::shell
