/*
 * Fixed status lines for the steps that do not need the product name; the run hands them to
 * ShowStatus, which keeps one as the status text and posts a copy.
 */
#pragma once
// The status texts the run shows between its steps.

constexpr char TEXT_PROGRAMMING_EEPROM[] = "Programming/Verifying EEPROM...Please Wait";
// Shown by ProgramEEPROMStep only when no abort was pending; on the quick path the same failure
// also counts towards sending the next run down the full path.
constexpr char TEXT_EEPROM_FAILED[] = "***EEPROM Programming Failed...Please try again";
constexpr char TEXT_VERIFYING_FLASH[] = "Verifying Flash...Please Wait";
constexpr char TEXT_DSP_CORE0[] = "Programming DSP FLASH Core0...Please Wait";
constexpr char TEXT_DSP_CORE1[] = "Programming DSP FLASH Core1...Please Wait";
constexpr char TEXT_OKI_INTERNAL[] = "Programming OKI internal FLASH...Please Wait";
constexpr char TEXT_NO_OKI_BOOT_LOADER[] = "Cannot connect to OKI Boot Loader";
// Shown on the full path when the unit did not answer as the programmer.
constexpr char TEXT_EE_LOADER[] = "Programming Flash with EE Loader...Please Wait";
constexpr char TEXT_EE_DONE[] = "EE Programming Done. Programming Flash...Please Wait";
// This line and the next follow each other in ReplaceOKIBootLoader, taken only when the hardware
// flags ask for a new loader.
constexpr char TEXT_OKI_BOOT_STUB[] = "Programming OKI internal FLASH: boot stub application...Please Wait";
constexpr char TEXT_OKI_NEW_LOADER[] = "Programming OKI external FLASH: new boot loader...Please Wait";
constexpr char TEXT_UPLOADING_PROGRAMMER[] = "Uploading video processor uC FLASH programmer...Please Wait";
constexpr char TEXT_VERIFYING_VIDEO[] = "Verifying video processor uC FLASH...Please Wait";
constexpr char TEXT_PROGRAMMING_VIDEO[] = "Programming video processor uC FLASH...Please Wait";
