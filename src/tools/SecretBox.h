#pragma once

#include <QString>

// Protection of the secrets the settings keep (pairing PINs, passwords).
//
// A secret is sealed with libsodium's secretbox (XSalsa20 with a Poly1305
// tag) under a random per-installation key, and stored as
// "enc1:" + base64(nonce | sealed bytes). The key lives outside the settings
// file, in "secret.key" of the key folder, a file created with mode 0600 and
// never written over: $QV_SECRET_FOLDER when set, else the user's
// configuration folder of the program. A copy of the settings file taken to
// another machine or account therefore holds nothing readable there.
//
// The port records of the GNSS layer seal their PINs in the same form under the
// same key file, so either side reads what the other wrote.
class CSecretBox
{
public:
    static constexpr const char* Prefix = "enc1:";
    static constexpr const char* KeyFileName = "secret.key";

    // The stored form of a secret; empty for an empty secret. Empty as well when
    // no key can be had (the secret is then dropped, never stored in the clear),
    // with *ok false.
    static QString Protect(const QString& clear, bool* ok = nullptr);

    // The secret of a stored value. A value without the prefix is an older
    // plain one and is returned as it stands. A sealed value that does not open
    // here (another key, altered bytes) gives empty text with *ok false.
    static QString Unprotect(const QString& stored, bool* ok = nullptr);

    static bool IsProtected(const QString& stored);

    // The folder of the key file; the default as described above.
    static QString KeyFolder();
    // Uses another key folder from now on (tests, side-by-side installs);
    // empty returns to the default. The key is read again on next use.
    static void SetKeyFolder(const QString& folder);
};
