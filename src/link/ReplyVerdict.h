#pragma once

// What became of one command sent to an instrument and waited for: the
// total-station and GNSS send-and-wait give it, and the reply parsers write
// it into the verdict cell of the command waiting. The numbers are the ones
// those cells have always held, so they convert to and from int unchanged.
enum ReplyVerdict : int {
    kAccepted = 0, // a reply accepted the command
    kRefused = 1,  // a reply refused it
    kNoReply = 2,  // no reply in time, or the command was not sent (no lock, too long, closing)
};
