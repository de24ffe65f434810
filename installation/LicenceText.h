#pragma once
// The licence agreement the user must accept before each installation run.

extern const char g_szLicenceText[];
