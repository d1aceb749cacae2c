#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace korvel::shell {

// The application title, which is also the title of every error box.
inline constexpr std::string_view kApplicationTitle = "Korvel";

// The text an error box shows for message: the message with a full stop after it, unless it is
// empty or already ends in a character of code 46 (".") or less, such as ".", "!" or a space.
std::string withFullStop(std::string_view message);

// Shows message in the program's error box: modal, titled "Korvel", with the error icon and a
// single OK button. The box is placed over owner when owner is shown.
void showErrorBox(QWidget* owner, std::string_view message);

// Shows an error that escaped a command: its message, or "Out of memory" for a failed allocation.
void showError(QWidget* owner, const std::exception& error);

// Runs step and shows any error that escapes it in the error box, after which the program goes
// on. This is the one place where errors end: handlers themselves never catch.
void runGuarded(QWidget* owner, const std::function<void()>& step);

}  // namespace korvel::shell
