#pragma once

#include <QString>

#include <functional>

// How a deletion treats what the system refuses: a busy file is worth a few waits, any other
// refusal is final at once; a trash that refuses never means deleting for good without a yes.
namespace deleteretry {

// Tries made on a busy file before its deletion gives up; the waits between them grow by 100 ms.
constexpr int Attempts = 9;

// Removes a file or link for good; a missing one counts as removed. `wait` is given the
// milliseconds to let pass before the next try. Returns 0, or the system's error number.
int removeForGood(const QString &path, const std::function<void(int)> &wait);

// Removes a folder with all it holds, or a file or link, for good; links are removed, never
// followed. Goes on past what it cannot remove and returns the first error number, 0 when all went.
int removeTreeForGood(const QString &path);

// Moves an entry (a folder with all it holds) to the trash. When no trash takes it, `confirm` is
// asked with the trash's reason, and only its yes deletes the entry for good. False when the entry
// stays: the user said no (*err 0), or the deletion for good failed (*err its error number).
bool trashOrAsk(const QString &path,
                const std::function<bool(const QString &path, const QString &reason)> &confirm,
                int *err = nullptr);

} // namespace deleteretry
