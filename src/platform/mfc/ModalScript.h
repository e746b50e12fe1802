#pragma once

#include <QString>
#include <functional>

class CDialog;

// Scripted answers for modal runs, so that every flow that asks a question
// can run without a person (tests, scripted runs of the program). Each modal
// run (dialog or message box) takes the oldest queued answer.
namespace ModalScript {

// A fixed result, or a function that may fill the dialog's fields first and
// gives the result. For message boxes the function gets a null dialog.
void QueueAnswer(int result);
void QueueAnswer(std::function<int(CDialog* dlg, const QString& text)> answer);
int PendingAnswers();
void Clear();

// What a modal run does when no answer is queued and the script is strict
// (tests): the handler is told what was asked and gives the result.
void SetStrict(std::function<int(const QString& what)> onUnanswered);
bool IsStrict();

// Internal: takes the next answer; false when none is queued.
bool TakeAnswer(CDialog* dlg, const QString& text, int* result);
int Unanswered(const QString& what);

} // namespace ModalScript
