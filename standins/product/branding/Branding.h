#pragma once

// The resource numbers that the settings key "VLX\Product" names. The resource compiler reads this too.
#define BRANDING_PRODUCT_NAME 100
#define BRANDING_PRODUCT_ICON 101
