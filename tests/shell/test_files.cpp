#include "test_files.h"

#include "shell/source_memo.h"
#include "shell/tform1.h"

namespace korvel::shell::testing {

std::string textOf(const TForm1& form) { return std::string(form.sourcememo->bytes()); }

}  // namespace korvel::shell::testing
