#include "accessory/AccessoryModel.h"

#include "accessory/AccessoryProtocol.h"

// The table names each model's registration from the list, rather than letting the model files
// register themselves from the constructors of global objects: the model files are compiled into a
// static library, whose object files the linker leaves out when nothing references them, so a
// self-registered model would be missing from a program that never names it, and such constructors
// run in no defined order across files. Here a listed model whose file is missing fails to link,
// a model file without its list line fails to compile, and the table is complete before main.
const std::array<const ModelRegistration*, kModelCount>& registeredModels() {
#define TAVIK_MODEL_ENTRY(name, code) &modelRegistration<ModelCode::name>(),
    static const std::array<const ModelRegistration*, kModelCount> models{
        TAVIK_ACCESSORY_MODELS(TAVIK_MODEL_ENTRY)};
#undef TAVIK_MODEL_ENTRY
    return models;
}

const ModelRegistration* registrationOfProductCode(uint8_t productCode) {
    for (const ModelRegistration* model : registeredModels()) {
        if (isModel(productCode, model->layout.model)) {
            return model;
        }
    }
    return nullptr;
}

const ModelRegistration* registrationOfUsbProductId(int32_t usbProductId) {
    if (usbProductId == ModelRegistration::kNoUsbProductId) {
        return nullptr;
    }
    for (const ModelRegistration* model : registeredModels()) {
        if (model->usbProductId == usbProductId) {
            return model;
        }
    }
    return nullptr;
}

const ModelLayout* modelLayout(uint8_t productCode) {
    const ModelRegistration* model = registrationOfProductCode(productCode);
    return model != nullptr ? &model->layout : nullptr;
}

const ModelLayout& modelLayout(ModelCode model) {
    return *modelLayout(productCodeOf(model));
}

int32_t sharedWaterfallBins(std::size_t bandSlot) {
    for (const ModelRegistration* model : registeredModels()) {
        const int32_t bins = model->layout.hardware.waterfallBins[bandSlot];
        if (bins > 0) {
            return bins;
        }
    }
    return 0;
}

std::unique_ptr<AccessoryProtocol> createAccessoryProtocol(uint8_t modelCode) {
    const ModelRegistration* model = registrationOfProductCode(modelCode);
    return model != nullptr ? model->create() : nullptr;
}
