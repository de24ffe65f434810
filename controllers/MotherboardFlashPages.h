#pragma once
// The image's first m_nCodeWords words into the microcontroller's flash, page by page.
#include "controllers/MotherboardCode.h"

class CProgCtrl;

// A lost page buffer load starts its page again, up to five attempts a page; false when a
// page could not be written or an address command went unanswered.
bool ProgramMotherboardPages(CSerialPort& port, const CCatalogueImage& image, CProgCtrl* pProgress);
