#pragma once
// The configuration image under test: the real link library bound by path, an image loaded from
// bytes through a ".cfg" file and saved back to bytes, and small options and configuration
// documents whose layout the tests compute by hand.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "plugin/document/ErrorRows.h"

namespace kivdoc {

using Bytes = std::vector<uint8_t>;

class ImageFixture : public EngineFixture {
protected:
    ImageFixture();
    ~ImageFixture() override;

    // Makes the library's image these bytes (16368 of them) by opening them as a file.
    void load(const Bytes& image);
    // The library's image as a saved file holds it.
    Bytes saved();
    // Builds the options document of a shipped interface and protocol (1-based indexes) and
    // selects them in the state, as reading a configuration of that pair does.
    std::shared_ptr<pugi::xml_document> shippedOptions(int32_t interfaceIndex,
                                                       int32_t protocolIndex);

    TempDir dir;
    kiv::ErrorRowRecorder rows;
};

// A zeroed image.
Bytes zeroImage();
// Big-endian word at an offset of a byte image.
void putWord(Bytes& image, int32_t offset, uint16_t word);

// Options with hand-chosen offsets: devices ("[FieldbusType]" 2, "[FieldbusAddress]" 4,
// "[Protocol]" 20, "[PhysicalInterface]" 22, "[Baudrate]" 40), transactions ("[SlaveAddress]" 0,
// "[InstanceType]" 2, "[ErrorType]" 4, "[NumberOfFrameObjects]" 6) and kinds (Byte and Word
// "[Value]" 2; DWord "[Value]" 2; DWordInterval "[Low]" 2, "[High]" 6; Data "[Address]" 2,
// "[Length]" 4; ByteInterval "[Value]" 3, an odd last offset).
std::shared_ptr<pugi::xml_document> layoutOptions();

// A document in a normal form for comparing a configuration with its decoded image: per element
// its Type (and a node's Name), the values of the stored definitions of its folder as numbers
// (missing: the default), frame objects in order; NodeKey, UserName and other names left out.
std::string normalForm(const pugi::xml_document& config, pugi::xml_node options);

} // namespace kivdoc
