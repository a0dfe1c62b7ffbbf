/*
 * Keeps typed settings in an in-memory map with a replaceable backend behind it. The backend is
 * read when setBackend installs it and written only by flush, so a setter alone saves nothing. The
 * backend that the constructor installs just copies the map within the process.
 */
#include "engine/key_value_store.h"

#include "engine/log.h"

namespace engine {

void MemoryKeyValueBackend::load(std::map<std::string, StoredValue>& into) {
    into = saved_;
}

bool MemoryKeyValueBackend::save(const std::map<std::string, StoredValue>& values) {
    saved_ = values;
    ++saves_;
    return true;
}

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

UserDefault::UserDefault() {
    setBackend(std::make_unique<MemoryKeyValueBackend>());
}

// Changes not yet flushed are dropped here, because the map is emptied before the new backend
// loads. With a null backend the store still works in memory, but flush returns false.
void UserDefault::setBackend(std::unique_ptr<KeyValueBackend> backend) {
    backend_ = std::move(backend);
    values_.clear();
    if (backend_) backend_->load(values_);
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    auto it = values_.find(key);
    // A different kind counts as missing: a key stored as Int 1 gives defaultValue here, not true.
    if (it == values_.end() || it->second.kind != StoredValue::Kind::Bool) return defaultValue;
    return it->second.value != 0;
}

int32_t UserDefault::getIntegerForKey(const std::string& key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.kind != StoredValue::Kind::Int) return defaultValue;
    return it->second.value;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    values_[key] = StoredValue{StoredValue::Kind::Bool, value ? 1 : 0};
}

void UserDefault::setIntegerForKey(const std::string& key, int32_t value) {
    values_[key] = StoredValue{StoredValue::Kind::Int, value};
}

bool UserDefault::hasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

bool UserDefault::flush() {
    if (!backend_) return false;
    return backend_->save(values_);
}

}  // namespace engine
