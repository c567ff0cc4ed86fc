#pragma once
// Where the running program has got to, for input scripts that wait on it (the WAIT lines of
// platform/window/InputScript.h). The platform cannot look into the engine or the game: they
// report here, by name, as they get somewhere, and the script's player reads what they reported.
// A new state needs no change here: the layer that reaches it raises it under a name in capitals.
//
// Two kinds of report:
// - counted states: Raise adds one each time the program gets there ("MAINLOOP", "FRAMES",
//   "SCREENSHOTS", "LEVEL"); the player reads the count.
// - questions only a higher layer can answer (is a named GUI window shown?): the player asks
//   one while it waits on it, the layer looks for a question in its own step (one atomic load
//   while none is asked) and answers it there, under its own locks.
//
// Every function may be called on any thread; none calls back into anything.

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::ProgramStates {

// The frames the engine counts: an input step, then an update step, then a render step, each
// begun after the one before it ended.
inline constexpr const char* kFramesState = "FRAMES";
// "WINDOW <name>": is the GUI window of that name shown?
inline constexpr const char* kWindowQuestion = "WINDOW ";

void Raise(std::string_view state);
std::uint64_t Count(std::string_view state);

// Replaces the question asked; an empty one asks nothing.
void Ask(std::string_view question);
// The question asked, when there is one.
bool Asked(std::string& question);
// An answer to a question that is no longer asked is dropped.
void Answer(std::string_view question, bool yes);
// The question asked was answered yes since it was asked.
bool IsAnsweredYes(std::string_view question);

// Forgets every count and the question: for tests.
void Reset();

} // namespace Platform::ProgramStates
