#pragma once
// Value kinds, modes and caption indexes of the property grid; their numbers are part of the
// control's interface.
namespace qel {

enum tbType : int {
    tbNumber = 1,
    tbList = 2,
    tbBoolean = 3,
    tbCustom = 4,
    tbText = 6,
    tbHex = 7,
    tbStaticText = 8,
    tbStaticNumber = 9,
    tbStaticHex = 10,
    tbStaticList = 11,
    tbStaticBoolean = 12,
};

enum Modes : int { Alphabetic = 0, Cathegorized = 1 };

enum Captions : int { CAlphabetic = 1, CCategorized = 2, Misc = 3 };

} // namespace qel
