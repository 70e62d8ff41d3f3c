// CRC-32: the update through the chosen routine and the plugin registered under DIGEST_CRC32.
// The byte table and the update routines are in digest/arch.
#include "digest/crc32.h"

#include "digest/dispatch.h"
#include "digest/heap.h"

// ---- Update -------------------------------------------------------------------------------

uint32_t crc32_update(const uint8_t* data, uint32_t length, uint32_t crc) {
    if (data == nullptr) {
        return crc;
    }
    return kernel<KernelOp::Crc32Update>()(data, length, crc);
}

// ---- Plugin -------------------------------------------------------------------------------

namespace {

Crc32Context* as_crc32(DigestContext* context) {
    return reinterpret_cast<Crc32Context*>(context);
}

DigestContext* crc32_create(int32_t /*bits*/, int32_t /*keep_input*/) {
    auto* context = static_cast<Crc32Context*>(digest_alloc(sizeof(Crc32Context)));
    if (context == nullptr) {
        return nullptr;
    }
    context->head.bits = 32;
    context->state.crc = 0;
    return &context->head;
}

void crc32_plugin_update(DigestContext* context, uint8_t* bytes, uint32_t length) {
    Crc32State& state = as_crc32(context)->state;
    state.crc = crc32_update(bytes, length, state.crc);
}

// Most significant byte first, so the text reads as the CRC value; the state stays as it is.
void crc32_finish(DigestContext* context) {
    const uint32_t crc = as_crc32(context)->state.crc;
    context->digest[0] = static_cast<uint8_t>(crc >> 24);
    context->digest[1] = static_cast<uint8_t>(crc >> 16);
    context->digest[2] = static_cast<uint8_t>(crc >> 8);
    context->digest[3] = static_cast<uint8_t>(crc);
}

void crc32_destroy(DigestContext* context) {
    digest_free(context);
}

} // namespace

int register_crc32() {
    // Choose the update routine before claiming the entry, so that a repeated registration
    // (refused as a duplicate) still installs what the features now allow.
    kernels_choose(cpu_features());

    if (DigestPlugin* plugin = digest_register(DIGEST_CRC32)) {
        plugin->create = crc32_create;
        plugin->update = crc32_plugin_update;
        plugin->finish = crc32_finish;
        plugin->destroy = crc32_destroy;
    }
    return 1;
}
