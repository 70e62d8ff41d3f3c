// The registry of digest algorithms, the hexadecimal form of a digest, and digest_file, which
// runs a registered algorithm over a file (or a byte range of it).
#include "digest/registry.h"

#include "digest/file_io.h"
#include "digest/heap.h"

namespace {

// Filled during start-up and only read afterwards, so it needs no lock.
DigestRegistry g_registry{};

} // namespace

// ---- Registry -----------------------------------------------------------------------------

DigestPlugin* digest_register(int32_t id) {
    if (id == -1) {
        if (g_registry.count != 0) {
            return nullptr;
        }
    } else if (digest_lookup(id) != nullptr) {
        return nullptr; // the first registration of an identifier wins
    }
    // Every caller ignores the outcome, so a full table refuses like a duplicate does.
    if (g_registry.count >= DIGEST_REGISTRY_CAPACITY) {
        return nullptr;
    }
    DigestPlugin* entry = &g_registry.entries[g_registry.count];
    *entry = DigestPlugin{};
    entry->id = id;
    ++g_registry.count;
    return entry;
}

const DigestPlugin* digest_lookup(int32_t id) {
    if (id == -1) {
        return g_registry.count > 0 ? &g_registry.entries[0] : nullptr;
    }
    for (int32_t i = 0; i < g_registry.count; ++i) {
        if (g_registry.entries[i].id == id) {
            return &g_registry.entries[i];
        }
    }
    return nullptr;
}

// ---- Digest text --------------------------------------------------------------------------

std::string digest_to_hex(const DigestContext* context) {
    if (context == nullptr) {
        return {};
    }
    const int32_t n = context->bits / 8;
    // A length beyond the digest field cannot be a digest; reading on would leave the context.
    if (n <= 0 || n > static_cast<int32_t>(sizeof context->digest)) {
        return {};
    }
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text(static_cast<size_t>(n) * 2, '\0');
    for (int32_t i = 0; i < n; ++i) {
        text[2 * i] = DIGITS[context->digest[i] >> 4];
        text[2 * i + 1] = DIGITS[context->digest[i] & 0x0f];
    }
    return text;
}

// ---- File digest --------------------------------------------------------------------------

std::string digest_file(const std::filesystem::path& path, DigestAlgorithm algorithm, int32_t bits,
                        int64_t offset, int64_t length) {
    const DigestPlugin* plugin = digest_lookup(algorithm);
    if (plugin == nullptr || plugin->create == nullptr || plugin->update == nullptr ||
        plugin->finish == nullptr || plugin->destroy == nullptr) {
        return {};
    }
    // -1 is the only negative length ("to the end"); any other would turn into a read larger
    // than the buffer.
    if (path.empty() || length < -1) {
        return {};
    }

    DigestIoFile file;
    if (!digest_io_open(path, &file)) {
        return {};
    }
    auto* buffer = static_cast<uint8_t*>(digest_alloc(DIGEST_READ_CHUNK));
    if (buffer == nullptr) {
        digest_io_close(file);
        return {};
    }
    DigestContext* context = plugin->create(bits, 0);
    if (context == nullptr) {
        digest_free(buffer);
        digest_io_close(file);
        return {};
    }

    // A digest of the wrong bytes, of a prefix cut short by a read error, or of bytes from
    // a file that changed while it was read (a mix of two versions, or a prefix of one) would
    // be a failure reported as success: all of them end in empty text instead.
    bool failed = offset > 0 && !digest_io_seek(file, offset);
    int64_t bytes_read = 0;
    while (!failed) {
        uint32_t request = DIGEST_READ_CHUNK;
        if (length != -1 && bytes_read + DIGEST_READ_CHUNK > length) {
            request = static_cast<uint32_t>(length - bytes_read);
        }
        const int64_t delivered = digest_io_read(file, buffer, request);
        if (delivered < 0) {
            failed = true;
            break;
        }
        // Also a read of 0 bytes is handed on: an empty message is one update of no bytes.
        plugin->update(context, buffer, static_cast<uint32_t>(delivered));
        bytes_read += delivered;
        if (delivered != DIGEST_READ_CHUNK) {
            break;
        }
    }
    if (!failed && !digest_io_unchanged(file, offset, length, bytes_read)) {
        failed = true;
    }
    plugin->finish(context);

    digest_free(buffer);
    digest_io_close(file);
    std::string text = failed ? std::string() : digest_to_hex(context);
    plugin->destroy(context);
    return text;
}
