// The settings store: booleans and 32-bit integers under string keys, with defaults and an
// explicit flush to storage. The platform picks the backend (memory, or a file written
// atomically); the game only ever talks to UserDefault.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {

// One stored value. Unknown kinds read from a file are kept as they were and written back.
struct StoredValue {
    enum class Kind { Bool, Int } kind = Kind::Int;
    int32_t value = 0;
};

class KeyValueBackend {
public:
    virtual ~KeyValueBackend() = default;
    // Called once when the backend becomes the active store; may report a damaged file.
    virtual void load(std::map<std::string, StoredValue>& into) = 0;
    // Persists the whole map. Returns false when the write failed (reported by the backend).
    virtual bool save(const std::map<std::string, StoredValue>& values) = 0;
    virtual const char* describe() const = 0;
};

// Keeps values only in memory; flush does nothing. The headless default.
class MemoryKeyValueBackend : public KeyValueBackend {
public:
    void load(std::map<std::string, StoredValue>& into) override;
    bool save(const std::map<std::string, StoredValue>& values) override;
    const char* describe() const override { return "memory"; }
    // What the last save wrote (tests read it).
    const std::map<std::string, StoredValue>& saved() const { return saved_; }
    int saveCount() const { return saves_; }

private:
    std::map<std::string, StoredValue> saved_;
    int saves_ = 0;
};

class UserDefault {
public:
    static UserDefault& getInstance();

    // Installs a backend and loads its values, replacing what was held.
    void setBackend(std::unique_ptr<KeyValueBackend> backend);
    KeyValueBackend* backend() const { return backend_.get(); }

    // A key holding a value of the other kind reads as the default.
    bool getBoolForKey(const std::string& key, bool defaultValue) const;
    int32_t getIntegerForKey(const std::string& key, int32_t defaultValue) const;
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int32_t value);
    bool hasKey(const std::string& key) const;
    // Writes everything to the backend. Returns false on a failed write.
    bool flush();

    const std::map<std::string, StoredValue>& values() const { return values_; }

private:
    UserDefault();
    std::unique_ptr<KeyValueBackend> backend_;
    std::map<std::string, StoredValue> values_;
};

}  // namespace engine
