#pragma once

#include <QString>

// Text numbers of the target name check.
enum TargetTextId
{
    TextTargetNameEmpty = 28865,
    TextTargetNameTooLong = 15870, // %1: the longest name allowed
    TextTargetNameBadChar = 28866,
    TextTargetNameTaken = 28857, // %1: the name
};

// The target texts by number: from the language module, else in English;
// empty for other numbers.
QString TargetText(int id);
