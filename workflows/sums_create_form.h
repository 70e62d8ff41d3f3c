// What the Create Sums File dialog does, the same in every front end: the choice it holds (files
// or folder, digests, form, where to save), the count of what the choice holds, made on a thread
// of its own since a folder can be a whole disk, the save path that follows the choice until the
// user sets one, and whether Create may be pressed. A front end builds the dialog
// (app/sums_windows_table.h), passes on what the user changed and shows what this holds.
// Window's thread only, but for the count's own thread inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/sums_dialog.h"

class SumsCreateForm {
  public:
    // Starts from `start`; `changed` is called whenever the count, the save path or whether
    // Create may be pressed changed, so the dialog shows them again.
    SumsCreateForm(const SumsCreateRequest& start, SumsCreateHelp help,
                   std::function<void()> changed);
    // Raises every count's stop flag and waits for its thread: no count outlives the dialog.
    ~SumsCreateForm();
    SumsCreateForm(const SumsCreateForm&) = delete;
    SumsCreateForm& operator=(const SumsCreateForm&) = delete;

    // The user's changes. The field's text: as ChosenText() gave it, the picked paths stay as
    // they are (a name may hold "; " itself); any other text is the one path the user typed.
    void SetChosenText(const std::u16string& text);
    void SetChosen(const std::vector<std::filesystem::path>& chosen);
    void SetDigest(std::size_t row, bool on);
    void SetTagged(bool tagged);
    // A save path typed or picked: it no longer follows the choice.
    void SetOutputText(const std::u16string& text);

    // What the dialog shows: the chosen paths, several joined by "; ".
    std::u16string ChosenText() const;
    // "Counting..." while the latest choice is counted, then "12 files in 3 folders".
    const std::u16string& CountText() const { return count_; }
    std::u16string OutputText() const;
    // Whether the save path still follows the choice (the field is the form's to write).
    bool OutputFollows() const { return !outputSet_; }
    bool CanCreate() const;
    const SumsCreateRequest& Request() const { return request_; }

    // The dialog ends: a count still walking is of no use now.
    void Finish();

  private:
    struct Count;
    void Update();
    void StartCount();
    void Counted(std::uint64_t id, const std::u16string& text);

    SumsCreateRequest request_;
    SumsCreateHelp help_;
    std::function<void()> changed_;
    bool outputSet_ = false;
    std::u16string count_;
    std::vector<std::filesystem::path> counted_; // the choice counted last
    std::uint64_t latest_ = 0;
    std::vector<std::unique_ptr<Count>> counts_;
    // Lives as long as the form: a count's answer that comes after it went finds it expired.
    std::shared_ptr<SumsCreateForm*> self_;
};
