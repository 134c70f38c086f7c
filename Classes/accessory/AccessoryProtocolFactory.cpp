// The one place that knows every model class: the base protocol and the models
// include nothing of each other beyond the base's header.
#include "accessory/AccessoryProtocol.h"
#include "accessory/AccessoryProtocolTavik.h"
#include "accessory/AccessoryProtocolTavik2.h"
#include "accessory/AccessoryProtocolTavik25.h"
#include "accessory/AccessoryProtocolTavik25_v2.h"
#include "accessory/AccessoryProtocolTavikS1G.h"

std::unique_ptr<AccessoryProtocol> createAccessoryProtocol(uint8_t modelCode) {
    const ModelLayout* layout = modelLayout(modelCode);
    if (layout == nullptr) {
        return nullptr;
    }
    switch (layout->model) {
        case ModelCode::Tavik:
            return std::make_unique<AccessoryProtocolTavik>();
        case ModelCode::TavikPro:
            return std::make_unique<AccessoryProtocolTavik2>();
        case ModelCode::TavikJ4x:
            return std::make_unique<AccessoryProtocolTavik25>();
        case ModelCode::TavikQ7x:
            return std::make_unique<AccessoryProtocolTavik25_v2>();
        case ModelCode::TavikS1G:
            return std::make_unique<AccessoryProtocolTavikS1G>();
    }
    return nullptr;
}
