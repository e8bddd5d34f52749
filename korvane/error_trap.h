// The one error trap of KORVANE: every error an operation raises comes here. Disk and file
// errors show their message and carry out the failed operation again after a key; printer
// errors the same after their message; every other error ends the program.
#pragma once

#include <functional>
#include <string>

void ArmErrorTrap();
bool ErrorTrapArmed();

// Carries out `operation`; when it raises an error, the trap handles it and, for the errors
// it retries, carries the operation out again from its start.
void Trapped(const std::function<void()>& operation);

// The path for an error nobody anticipated: the program-error message, a key, the clock
// stopped, and the end of the program with a report of the error. Never returns.
[[noreturn]] void ProgramError(int number);

// The short description of an error number.
std::string ErrorDescription(int number);
