#pragma once

#include <gtest/gtest.h>

#include <vector>

// Runs a family's table of byte-level cases: each case's line read alone
// answers (or not) as the case says, and its check sees what was read.
template <class Case, class Read>
void ExpectReplies(const std::vector<Case>& cases, Read read)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = read(c);
        EXPECT_EQ(reply.Answered, c.answered);
        c.check(reply);
    }
}
