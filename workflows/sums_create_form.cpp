#include "workflows/sums_create_form.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "ui/widget_ops.h"

namespace {

constexpr std::u16string_view CHOSEN_SEPARATOR = u"; ";

} // namespace

// One count: its stop flag and its thread. The latest choice wins: starting a count raises the
// flag of every older one (the walk looks at it between entries), and an answer for an older
// choice is dropped.
struct SumsCreateForm::Count {
    std::uint64_t id = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

SumsCreateForm::SumsCreateForm(const SumsCreateRequest& start, SumsCreateHelp help,
                               std::function<void()> changed)
    : request_(start), help_(std::move(help)), changed_(std::move(changed)),
      self_(std::make_shared<SumsCreateForm*>(this)) {
    Update();
}

SumsCreateForm::~SumsCreateForm() {
    Finish();
}

void SumsCreateForm::Finish() {
    for (const std::unique_ptr<Count>& count : counts_)
        count->stop.store(true);
    for (const std::unique_ptr<Count>& count : counts_)
        count->thread.join();
    counts_.clear();
}

void SumsCreateForm::SetChosenText(const std::u16string& text) {
    // The field shows the paths picked joined by "; ", and a folder's own name may hold "; ":
    // text that is still what the field was given leaves the picked list as it is, and text the
    // user typed is one path, never split.
    if (text == ChosenText())
        return;
    std::vector<std::filesystem::path> chosen;
    if (!text.empty())
        chosen.push_back(LocalFilePath(text));
    SetChosen(chosen);
}

void SumsCreateForm::SetChosen(const std::vector<std::filesystem::path>& chosen) {
    request_.chosen = chosen;
    Update();
}

void SumsCreateForm::SetDigest(std::size_t row, bool on) {
    if (row >= request_.digests.size())
        return;
    request_.digests[row] = on;
    Update();
}

void SumsCreateForm::SetTagged(bool tagged) {
    request_.tagged = tagged;
    Update();
}

void SumsCreateForm::SetOutputText(const std::u16string& text) {
    outputSet_ = true;
    request_.output = LocalFilePath(text);
}

std::u16string SumsCreateForm::ChosenText() const {
    std::u16string text;
    for (const std::filesystem::path& path : request_.chosen) {
        if (!text.empty())
            text += CHOSEN_SEPARATOR;
        text += FilePathText(path);
    }
    return text;
}

std::u16string SumsCreateForm::OutputText() const {
    return FilePathText(request_.output);
}

bool SumsCreateForm::CanCreate() const {
    bool any = false;
    for (const bool digest : request_.digests)
        any = any || digest;
    return any && !request_.chosen.empty();
}

void SumsCreateForm::Update() {
    if (help_.count)
        StartCount();
    if (!outputSet_ && help_.defaultOutput)
        request_.output = help_.defaultOutput(request_);
    if (changed_)
        changed_();
}

// A choice already counted, or being counted, is not counted again.
void SumsCreateForm::StartCount() {
    if (latest_ != 0 && request_.chosen == counted_)
        return;
    counted_ = request_.chosen;
    for (const std::unique_ptr<Count>& count : counts_)
        count->stop.store(true);
    auto count = std::make_unique<Count>();
    count->id = ++latest_;
    count_ = u"Counting...";
    Count* running = count.get();
    const std::weak_ptr<SumsCreateForm*> self = self_;
    try {
        count->thread = std::thread([running, self, chosen = counted_, walk = help_.count] {
            std::u16string text = walk(chosen, &running->stop);
            RunOnUiThread([self, id = running->id, text = std::move(text)] {
                if (const std::shared_ptr<SumsCreateForm*> form = self.lock())
                    (*form)->Counted(id, text);
            });
        });
    } catch (const std::system_error&) {
        count_ = help_.count(counted_, nullptr); // no thread to be had: the dialog waits
        return;
    }
    counts_.push_back(std::move(count));
}

// A count has ended; its thread has nothing left to do but end.
void SumsCreateForm::Counted(std::uint64_t id, const std::u16string& text) {
    for (auto count = counts_.begin(); count != counts_.end(); ++count) {
        if ((*count)->id == id) {
            (*count)->thread.join();
            counts_.erase(count);
            break;
        }
    }
    if (id != latest_)
        return;
    count_ = text;
    if (changed_)
        changed_();
}
