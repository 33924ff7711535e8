#pragma once
// The steps that prepare a new player (run by the main menu's first start): the first-start
// marker, a guest name and the default gun.
#include <string>

namespace ff::player_state {

// "GUEST-" and a whole number from 1000 (inclusive) to 99999 (exclusive).
std::string GuestName();

// Stores the first, free gun of the item shop: "SelectedGerenName" gets currentCategory, then
// "WeabonsIndexValue" 1, "WeabonsFocusePowerValue" 60, "WeabonsAmmunitionSizeValue" 1,
// "WeabonsClipSizeValue" 3.
void StoreDefaultGun(const std::string& currentCategory);

// When "GetUserNameForOnce" is empty: stores "false" there, a guest name under "PlayerUserName"
// and the default gun; returns true. Otherwise changes nothing and returns false.
bool RunFirstStartSteps(const std::string& currentCategory = "");

}  // namespace ff::player_state
