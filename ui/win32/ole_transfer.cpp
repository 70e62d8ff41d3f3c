// The OLE objects of drag-out and drop-in.
#include "ui/win32/ole_transfer.h"

#include <array>
#include <atomic>
#include <cstring>
#include <utility>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "ui/widget_ops.h"
#include "ui/win32/text.h"
#include "ui/win32/widget_registry.h"

namespace {

// ---- Reference counting shared by the objects below -----------------------------------------
template <typename Derived, typename Interface> class ComObject : public Interface {
  public:
    // Answers only for IUnknown and the one wrapped interface, giving the same pointer for both.
    // Each success adds a reference the caller must release; any other interface gets
    // E_NOINTERFACE and a null pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(Interface))) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // Deleting through Derived runs the concrete object's destructor when the last reference goes.
    // The atomic count lets references be taken and dropped from any thread.
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete static_cast<Derived*>(this);
        }
        return left;
    }
    virtual ~ComObject() = default;

  private:
    // Starts at one: the creator's reference. RegisterDropTarget releases it once RegisterDragDrop
    // holds its own, so the system's reference becomes the only one.
    std::atomic<ULONG> references_{1};
};

// A whole-content HGLOBAL format with no target device and index -1 (all of it), used both to ask
// whether data is offered and to fetch it.
FORMATETC TextFormat(CLIPFORMAT format) {
    return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Copies `size` bytes into movable global memory, the form an HGLOBAL medium carries. Returns null
// when allocation or locking fails, freeing the block in the latter case. The caller owns the
// returned handle.
HGLOBAL GlobalCopy(const void* bytes, std::size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory == nullptr) {
        return nullptr;
    }
    void* target = GlobalLock(memory);
    if (target == nullptr) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(memory);
    return memory;
}

// `text` in a code page, with its terminating zero.
std::string Narrow(const std::wstring& text, UINT code_page) {
    // Empty text still yields a single zero byte, so a receiver always gets a terminated string.
    if (text.empty()) {
        return std::string(1, '\0');
    }
    // The first call only counts the bytes needed. The string gets one extra byte for the zero, so
    // L"ab" in CP_ACP gives 2, then a 3-byte "ab\0". A failed count of 0 leaves just the
    // terminator.
    const int size = WideCharToMultiByte(code_page, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string narrow(std::size_t(std::max(size, 0)) + 1, '\0');
    if (size > 0) {
        WideCharToMultiByte(code_page, 0, text.data(), int(text.size()), narrow.data(), size,
                            nullptr, nullptr);
    }
    return narrow;
}

// `size` excludes any terminator, since ReadGlobal stops before it, so the result holds none. A
// failed conversion yields an empty string.
std::wstring Widen(const char* text, std::size_t size, UINT code_page) {
    if (size == 0) {
        return {};
    }
    const int length = MultiByteToWideChar(code_page, 0, text, int(size), nullptr, 0);
    std::wstring wide(std::size_t(std::max(length, 0)), L'\0');
    if (length > 0) {
        MultiByteToWideChar(code_page, 0, text, int(size), wide.data(), length);
    }
    return wide;
}

// ---- The data object of a text drag -----------------------------------------------------------
constexpr std::array<CLIPFORMAT, 3> kTextFormats = {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT};

class TextDataObject : public ComObject<TextDataObject, IDataObject> {
  public:
    explicit TextDataObject(std::wstring text) : text_(std::move(text)) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) {
            return E_INVALIDARG;
        }
        // Every request passes the same checks as QueryGetData, and its error code is returned
        // unchanged.
        const HRESULT offered = QueryGetData(format);
        if (offered != S_OK) {
            return offered;
        }
        HGLOBAL memory = nullptr;
        // The Unicode block includes the terminating zero: size + 1 wide units.
        if (format->cfFormat == CF_UNICODETEXT) {
            memory = GlobalCopy(text_.c_str(), (text_.size() + 1) * sizeof(wchar_t));
        } else {
            const std::string narrow =
                Narrow(text_, format->cfFormat == CF_OEMTEXT ? CP_OEMCP : CP_ACP);
            memory = GlobalCopy(narrow.data(), narrow.size());
        }
        if (memory == nullptr) {
            return E_OUTOFMEMORY;
        }
        // With no pUnkForRelease, ReleaseStgMedium on the receiver's side frees the HGLOBAL
        // itself. Each GetData hands out a fresh block the receiver owns.
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (format == nullptr) {
            return E_INVALIDARG;
        }
        if (format->dwAspect != DVASPECT_CONTENT) {
            return DV_E_DVASPECT;
        }
        // tymed is a bit mask: a request that allows HGLOBAL among other media is accepted.
        if ((format->tymed & TYMED_HGLOBAL) == 0) {
            return DV_E_TYMED;
        }
        for (const CLIPFORMAT offered : kTextFormats) {
            if (format->cfFormat == offered) {
                return S_OK;
            }
        }
        return DV_E_FORMATETC;
    }
    // The output's device pointer is cleared so a caller never reads an uninitialised one.
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out != nullptr) {
            out->ptd = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (formats == nullptr) {
            return E_POINTER;
        }
        *formats = nullptr;
        if (direction != DATADIR_GET) {
            return E_NOTIMPL;
        }
        // The enumeration follows kTextFormats, Unicode first, each as an HGLOBAL whole-content
        // format matching what QueryGetData accepts.
        std::array<FORMATETC, kTextFormats.size()> list{};
        for (std::size_t i = 0; i < kTextFormats.size(); ++i) {
            list[i] = TextFormat(kTextFormats[i]);
        }
        return SHCreateStdEnumFmtEtc(UINT(list.size()), list.data(), formats);
    }
    // No advise connections are offered; the text never changes after creation.
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

  private:
    std::wstring text_;
};

// ---- The drop source: the left button drops, Escape cancels ----------------------------------
class DropSource : public ComObject<DropSource, IDropSource> {
  public:
    // Escape cancels even with the button still down; releasing the left button drops; otherwise
    // the drag goes on.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) {
            return DRAGDROP_S_CANCEL;
        }
        if ((keys & MK_LBUTTON) == 0) {
            return DRAGDROP_S_DROP;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// ---- Reading a drop ---------------------------------------------------------------------------
bool Offers(IDataObject* data, CLIPFORMAT format) {
    FORMATETC wanted = TextFormat(format);
    // Only asks; nothing is fetched or allocated.
    return data->QueryGetData(&wanted) == S_OK;
}

// The bytes of one HGLOBAL format, up to its first terminating zero of `unit` bytes.
bool ReadGlobal(IDataObject* data, CLIPFORMAT format, std::size_t unit, std::string* bytes) {
    // Scans in steps of `unit` bytes, so with unit 2 a zero byte inside a UTF-16 character does
    // not end the text. Without a terminator it stops at the block's end and drops a trailing
    // partial unit: 7 bytes at unit 2 read as 6. The medium is released whenever GetData
    // succeeded, even if it was not HGLOBAL.
    FORMATETC wanted = TextFormat(format);
    STGMEDIUM medium = {};
    if (data->GetData(&wanted, &medium) != S_OK) {
        return false;
    }
    bool read = false;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
        const std::size_t size = GlobalSize(medium.hGlobal);
        const char* memory = static_cast<const char*>(GlobalLock(medium.hGlobal));
        if (memory != nullptr) {
            std::size_t length = 0;
            while (length + unit <= size) {
                bool zero = true;
                for (std::size_t i = 0; i < unit; ++i) {
                    zero = zero && memory[length + i] == 0;
                }
                if (zero) {
                    break;
                }
                length += unit;
            }
            // The bytes exclude the terminator.
            bytes->assign(memory, length);
            GlobalUnlock(medium.hGlobal);
            read = true;
        }
    }
    ReleaseStgMedium(&medium);
    return read;
}

void ReadFiles(IDataObject* data, DropData* drop) {
    FORMATETC wanted = TextFormat(CF_HDROP);
    STGMEDIUM medium = {};
    if (data->GetData(&wanted, &medium) != S_OK) {
        return;
    }
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
        HDROP files = static_cast<HDROP>(medium.hGlobal);
        // Index 0xFFFFFFFF asks for the count of files, not a name.
        const UINT count = DragQueryFileW(files, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // With no buffer, the call returns the name's length without its zero. The buffer gets
            // one more unit for it, and `got` trims to what was copied (0 on failure).
            const UINT length = DragQueryFileW(files, i, nullptr, 0);
            std::wstring name(std::size_t(length) + 1, L'\0');
            const UINT got = DragQueryFileW(files, i, name.data(), length + 1);
            name.resize(got);
            // Each name is kept twice, converted for the toolkit-free record and as a native path,
            // in the order the drop lists them.
            drop->files.push_back(FromWide(name));
            drop->nativeFiles.emplace_back(name);
        }
    }
    ReleaseStgMedium(&medium);
}

// ---- The drop target ---------------------------------------------------------------------------
class DropTarget : public ComObject<DropTarget, IDropTarget> {
  public:
    explicit DropTarget(std::function<void(const DropData&)> on_drop)
        : on_drop_(std::move(on_drop)) {}

    // Acceptance is decided once per drag here. DragOver gets no data object and reuses it.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        accepts_ = data != nullptr && OffersFilesOrText(data);
        return Answer(effect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        return Answer(effect);
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        accepts_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
        // Checked again, since Drop carries its own data object.
        accepts_ = data != nullptr && OffersFilesOrText(data);
        const HRESULT answer = Answer(effect);
        if (accepts_) {
            // The data is read now, while the object is valid. The handler later gets copies of
            // the callback and the record through RunOnUiThread, so it depends on neither this
            // target nor the data object.
            DropData drop = ReadDropData(data);
            // Whether it came down on the checksum field: a sums file is checked as one there.
            drop.onChecksumField =
                WidgetIdOf(WindowFromPoint(POINT{point.x, point.y})) == StringExpected;
            std::function<void(const DropData&)> on_drop = on_drop_;
            RunOnUiThread([on_drop, drop] { on_drop(drop); });
        }
        // Reset so the next drag starts undecided.
        accepts_ = false;
        return answer;
    }

  private:
    // Copy only when the drag is accepted and the source allows copying; otherwise none. A source
    // allowing only DROPEFFECT_MOVE gets DROPEFFECT_NONE. Refusal is told through the effect; the
    // result is S_OK.
    HRESULT Answer(DWORD* effect) const {
        if (effect != nullptr) {
            *effect =
                accepts_ && (*effect & DROPEFFECT_COPY) != 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        }
        return S_OK;
    }

    std::function<void(const DropData&)> on_drop_;
    bool accepts_ = false;
};

} // namespace

IDataObject* CreateTextDataObject(const std::u16string& text) {
    // The new object carries the single reference from ComObject's initial count.
    return new TextDataObject(ToWide(text));
}

bool OffersFilesOrText(IDataObject* data) {
    return Offers(data, CF_HDROP) || Offers(data, CF_UNICODETEXT) || Offers(data, CF_OEMTEXT) ||
           Offers(data, CF_TEXT);
}

// A null object yields an empty record. Files and text are read independently, so one drop may
// fill both.
DropData ReadDropData(IDataObject* data) {
    DropData drop;
    if (data == nullptr) {
        return drop;
    }
    ReadFiles(data, &drop);
    std::string bytes;
    if (ReadGlobal(data, CF_UNICODETEXT, sizeof(wchar_t), &bytes)) {
        // The byte count divides exactly, since ReadGlobal advances by whole wide units.
        drop.text = FromWide(reinterpret_cast<const wchar_t*>(bytes.data()),
                             bytes.size() / sizeof(wchar_t));
    } else if (ReadGlobal(data, CF_OEMTEXT, 1, &bytes)) {
        drop.text = FromWide(Widen(bytes.data(), bytes.size(), CP_OEMCP));
    } else if (ReadGlobal(data, CF_TEXT, 1, &bytes)) {
        drop.text = FromWide(Widen(bytes.data(), bytes.size(), CP_ACP));
    }
    return drop;
}

bool RegisterDropTarget(HWND window, std::function<void(const DropData&)> on_drop) {
    auto* target = new DropTarget(std::move(on_drop));
    // On failure the release below is the last one and deletes the target.
    const HRESULT registered = RegisterDragDrop(window, target); // keeps its own reference
    target->Release();
    return SUCCEEDED(registered);
}

void RevokeDropTarget(HWND window) {
    // Revoking drops the system's reference, which deletes the target registered above.
    RevokeDragDrop(window);
}

void StartTextDrag(WidgetId source, const std::u16string& text) {
    (void)source;
    // An empty text starts no drag.
    if (text.empty()) {
        return;
    }
    IDataObject* data = CreateTextDataObject(text);
    auto* drop_source = new DropSource();
    DWORD effect = DROPEFFECT_NONE;
    // Blocks in the system's drag loop until the button is released or Escape is pressed.
    DoDragDrop(data, drop_source, DROPEFFECT_COPY, &effect);
    // Both are released once the drag loop returns. The data object lives on while a receiver
    // still holds a reference.
    drop_source->Release();
    data->Release();
}
