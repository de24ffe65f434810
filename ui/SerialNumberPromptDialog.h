#pragma once
// The GUI's answer to the run's serial-number question: CSerialNumberDialog, shown modal
// and without a parent on the user-interface thread while the asking worker waits.
#include "platform/SerialNumberPrompt.h"

class CDialogSerialNumberPrompt final : public CSerialNumberPrompt {
public:
    bool AskSerialNumber(long* pnSerialNumber) override;
};
