#pragma once

class CWnd;
class G2;

// Runs the receiver's raw-logging dialog modally: the session dialog for the
// session-based family, else the raw-data logging dialog. Its result.
int RunRawLoggingDialog(G2& manager, bool chcFamily, CWnd* parent = nullptr);
