#pragma once
// The pop-up that edits a byte array of up to 511 bytes: first the number of bytes, then each byte
// in hexadecimal, one row each, in a grid under one value editor. It has no cancel: whatever the
// user changed goes back when the pop-up closes (Esc, Enter on a byte row, or OK; Enter on the
// count row applies the count and stays open).
//
// The editor object keeps a working copy of 512 bytes from one call to the next: bytes past the
// current count keep what earlier calls left there, so lowering the count and raising it again
// brings the earlier bytes back. Only the pop-up window is made anew for each call.
#include <array>
#include <cstdint>
#include <span>

namespace kiv {

class frmDataEdit {
public:
    static constexpr int kMaxCount = 511;

    frmDataEdit() = default;
    frmDataEdit(const frmDataEdit&) = delete;
    frmDataEdit& operator=(const frmDataEdit&) = delete;

    // Shows the pop-up modally with its top-left corner at X, Y and the given width (twips, as the
    // frame editor gives its drop-down point), on Count bytes of DataArray. Count goes in and
    // comes back as 0 to 511 (a count outside that range is taken as 0 or 511); the new bytes go
    // into DataArray from element 0 on, never past its end, and the rest of it stays as it was.
    void EditData(std::span<uint8_t> DataArray, int16_t& Count, int32_t X, int32_t Y,
                  int32_t Width);

    const std::array<uint8_t, kMaxCount + 1>& workingCopy() const { return data_; }

private:
    class Window;

    std::array<uint8_t, kMaxCount + 1> data_{};
    int16_t count_ = 0;
};

} // namespace kiv
