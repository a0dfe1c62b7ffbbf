#include "services/AAABridge.h"

#include "juicestorm_config.h"
#include "services/AAAUtility.h"
#include "services/HostCallHelpers.h"

namespace {

constexpr int32_t kStoreIdentifierId = 65561;
constexpr const char kAmazonStore[] = "amazon";
constexpr const char kNoSuchId[] = "ERROR:OOPS!empty";

std::string textOf(const jsconfig::HostIdValue& value) {
    if (value.kind == jsconfig::HostIdKind::Enciphered)
        return AAAUtility::simpleDecrypt(value.text, value.key);
    return value.text;
}

}  // namespace

void AAABridge::startBanner() {
    callStaticJavaFunctionByName("CPP_startBanner");
}

void AAABridge::showBanner() {
    callStaticJavaFunctionByName("CPP_showBanner");
}

void AAABridge::hideBanner() {
    callStaticJavaFunctionByName("CPP_hideBanner");
}

void AAABridge::showOfferWall() {
    callStaticJavaFunctionByName("CPP_showOfferWall");
}

void AAABridge::showMoreGames(const std::string& packageId) {
    callStaticJavaFunctionByNameSTRING("CPP_showMoreGames", packageId);
}

std::string AAABridge::getID(int32_t id) {
    const jsconfig::HostIdEntry* entry = jsconfig::findHostId(id);
    if (!entry) return kNoSuchId;
    if (!entry->byStore) return textOf(entry->other);
    const jsconfig::HostIdEntry* store = jsconfig::findHostId(kStoreIdentifierId);
    const bool amazon = store && textOf(store->other) == kAmazonStore;
    return textOf(amazon ? entry->amazon : entry->other);
}
