#include "accessory/AccessoryModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "accessory/AccessoryProtocol.h"
#include "core/HardwareInfo.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Each listed model has one registration of its own code, whose factory makes the model's class
// over the registered layout, and whose layout can frame its device information (the one packet
// every model is recognised by).
TEST(ModelRegistry, EveryListedModelIsRegisteredOnceAndWhole) {
    std::set<int> codes;
    std::set<int32_t> usbProductIds;
    for (std::size_t i = 0; i < kModelCount; ++i) {
        const uint8_t code = productCodeOf(kModelCodes[i]);
        SCOPED_TRACE(::testing::Message() << "model code " << int{code});
        const ModelRegistration& model = *registeredModels()[i];
        EXPECT_EQ(model.layout.model, kModelCodes[i]) << "the registration of another model's code";
        EXPECT_TRUE(codes.insert(code).second) << "two list lines of one code";
        EXPECT_EQ(registrationOfProductCode(code), &model);
        if (model.usbProductId != ModelRegistration::kNoUsbProductId) {
            EXPECT_TRUE(usbProductIds.insert(model.usbProductId).second) << "a USB product id of two models";
            EXPECT_EQ(registrationOfUsbProductId(model.usbProductId), &model);
        }

        ASSERT_NE(model.create, nullptr) << "no factory";
        const std::unique_ptr<AccessoryProtocol> protocol = model.create();
        ASSERT_NE(protocol, nullptr);
        EXPECT_EQ(&protocol->layout(), &model.layout) << "the factory makes another model's class";
        const std::unique_ptr<AccessoryProtocol> created = createAccessoryProtocol(code);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(&created->layout(), &model.layout);

        const ModelLayout& layout = model.layout;
        const PacketRule& deviceInfo = layout.packets[static_cast<std::size_t>(PacketType::DeviceInfoPacket)];
        EXPECT_EQ(deviceInfo.rule, LengthRule::Fixed);
        EXPECT_GT(deviceInfo.length, 3u);
        EXPECT_GT(layout.settingsCommandLength, 0u);
        EXPECT_GE(layout.spectrumSegments, 1);
        EXPECT_GE(layout.powerSegments, 1);
    }
    EXPECT_EQ(registrationOfProductCode(0), nullptr);
    EXPECT_EQ(registrationOfUsbProductId(ModelRegistration::kNoUsbProductId), nullptr);
}

// The data log writes one frequency row for the 5 GHz and the sub-GHz band, whatever the model:
// every model that has one of them sweeps it into the same bins. (The 2.4 GHz row is each model's.)
TEST(ModelRegistry, ModelsWithABandShareItsWaterfallBins) {
    for (std::size_t slot : {HardwareInfo::SubGHz, HardwareInfo::Band5GHz}) {
        for (const ModelRegistration* model : registeredModels()) {
            const int32_t bins = model->layout.hardware.waterfallBins[slot];
            if (bins != 0) {
                EXPECT_EQ(bins, sharedWaterfallBins(slot))
                    << "model code " << int{productCodeOf(model->layout.model)} << ", band slot " << slot;
            }
        }
    }
}

// The fuzz build and scripts/fuzz read the model list as text, one MODEL(name, code) a line; a list
// written another way would leave models unfuzzed without a word.
TEST(ModelRegistry, TheModelListReadsAsTextAsTheFuzzBuildReadsIt) {
    const std::regex line(R"(^ *MODEL\(([A-Za-z0-9]+), *([0-9]+)\))");
    std::vector<int> codes;
    for (const std::string& text :
         linesOf(fs::path(TAVIK_SOURCE_DIR) / "Classes/accessory/AccessoryModel.h")) {
        std::smatch match;
        if (std::regex_search(text, match, line)) {
            codes.push_back(std::stoi(match[2]));
        }
    }
    std::vector<int> listed;
    for (ModelCode code : kModelCodes) {
        listed.push_back(productCodeOf(code));
    }
    EXPECT_EQ(codes, listed);
}

// Outside the model room nothing decides by a model's name: it asks the model's layout. The room is
// the model table and the files that register a model.
TEST(ModelRoom, NoFileOutsideItTestsAModelByName) {
    const std::regex byName(R"(ModelCode::[A-Za-z])");
    const std::regex test(R"(==|!=|\bcase\b|\bisModel\(|\bmodelLayout\(|\bswitch\b)");
    const std::regex registers(R"(modelRegistration<ModelCode::)");
    std::vector<std::string> found;
    for (const char* folder : {"Classes", "tools"}) {
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(fs::path(TAVIK_SOURCE_DIR) / folder)) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h") ||
                path.stem() == "AccessoryModel") {
                continue;
            }
            const std::vector<std::string> lines = linesOf(path);
            bool room = false;
            for (const std::string& text : lines) {
                room = room || std::regex_search(text, registers);
            }
            for (std::size_t i = 0; i < lines.size() && !room; ++i) {
                if (std::regex_search(lines[i], byName) && std::regex_search(lines[i], test)) {
                    found.push_back(fs::relative(path, TAVIK_SOURCE_DIR).string() + ":" +
                                    std::to_string(i + 1) + ": " + lines[i]);
                }
            }
        }
    }
    std::string listing;
    for (const std::string& f : found) {
        listing += f + "\n";
    }
    EXPECT_TRUE(found.empty()) << "a model tested by name; give its layout a field instead:\n" << listing;
}

}  // namespace
