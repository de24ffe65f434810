#pragma once
// The serial-number confirmation, asked from the worker thread through whatever the front
// end provides (a Qt dialog shown on the UI thread, a terminal prompt, a scripted answer).

class CSerialNumberPrompt {
public:
    virtual ~CSerialNumberPrompt() = default;
    // Blocks the calling worker thread until the user answers. On OK returns true with
    // *pnSerialNumber in 1..99999999; on cancel returns false.
    virtual bool AskSerialNumber(long* pnSerialNumber) = 0;
};
