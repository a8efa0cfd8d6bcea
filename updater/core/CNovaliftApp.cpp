#include "CNovaliftApp.h"

#include <set>
#include <string_view>
#include <system_error>

#include "AsciiCase.h"
#include "MD5File.h"
#include "UpdateEntryPath.h"
#include "UpdateListEntry.h"
#include "net/HttpText.h"
#include "net/TransferLimits.h"
#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "platform/TextEncoding.h"
#include "platform/XmlDocument.h"

namespace {

// Nobody watches the updater, and it holds the program folder's lock while it looks: a list that
// has not come within a minute of its request is given up as an unreachable list server is.
constexpr TransferLimits kListLimits{.totalSeconds = 60};

// "&#0;" or "&#x00;": the parser gives a zero character and every text read from the list ends
// there, so a path would be taken shorter than the list names it.
bool RefersToTheZeroCharacter(std::string_view list) {
    for (size_t at = list.find("&#"); at != std::string_view::npos; at = list.find("&#", at + 2)) {
        size_t digits = at + 2;
        if (digits < list.size() && (list[digits] == 'x' || list[digits] == 'X')) ++digits;
        size_t end = digits;
        while (end < list.size() && list[end] == '0') ++end;
        if (end > digits && end < list.size() && list[end] == ';') return true;
    }
    return false;
}

}  // namespace

CNovaliftApp::CNovaliftApp(std::wstring appFolder) : m_strAppFolder(std::move(appFolder)) {}

std::filesystem::path CNovaliftApp::UpdateListPath() const {
    return Files::FromWide(m_strAppFolder + L"XMLUpdate.xml");
}

std::vector<std::wstring> CNovaliftApp::ProgramFiles() const {
    return {m_strExeName, L"Novalift", L"dll_skin.dll"};
}

ClientHandOver::Client CNovaliftApp::Client() const {
    return {m_strAppFolder, m_strWindowName, m_strMWindowName, m_strExeName};
}

UpdateJournal::Recovery CNovaliftApp::RecoverFolder() const {
    Files::RemoveLeftoverTemporaries(UpdateListPath());
    return UpdateJournal::Recover(Files::FromWide(m_strAppFolder));
}

bool CNovaliftApp::LoadLocalConfig() {
    m_strFileUrl.clear();
    XmlDocument document;
    document.Load(Files::FromWide(m_strAppFolder + L"XMLUpdateLocal.xml"));
    if (document.FindElem(L"root") && document.FindChildElem(L"update")) {
        document.IntoElem();
        m_strFileUrl = GetChildElemData(document, L"fileurl");
        m_strWindowName = GetChildElemData(document, L"windowname");
        m_strMWindowName = GetChildElemData(document, L"mwindowname");
        m_strExeName = GetChildElemData(document, L"exename");
        document.OutOfElem();
    }
    return !m_strFileUrl.empty();
}

bool CNovaliftApp::CheckForUpdates() {
    if (!IsHttpUrl(m_strFileUrl)) return false;
    HttpText http(HttpText::Program::Updater, kListLimits);
    const std::string list = http.Get(WideToLocal(m_strFileUrl));
    if (RefersToTheZeroCharacter(list)) return false;
    XmlDocument document;
    if (!document.SetDoc(LocalToWide(list)) || !document.FindElem(L"root")) return false;
    int remaining = 0;
    if (!FilterEntries(document, remaining) || remaining == 0) return false;
    // The later steps read this copy; without it there is nothing to update from.
    return document.Save(UpdateListPath());
}

bool CNovaliftApp::FilterEntries(XmlDocument& document, int& remaining) const {
    const std::filesystem::path folder = Files::FromWide(m_strAppFolder);
    std::set<std::wstring> targets;
    remaining = 0;
    while (document.FindChildElem(L"File")) {
        UpdateListEntry entry = UpdateListEntry::Read(document);
        if (entry.save.empty() || entry.md5.empty()) {
            document.RemoveChildElem();
            continue;
        }
        if (!entry.NormalisePaths(targets) || !UpdateEntryPath::StaysInside(folder, entry.save)) return false;
        if (!FileNeedsUpdate(folder / Files::FromWide(entry.save), entry.md5)) {
            document.RemoveChildElem();
            continue;
        }
        ++remaining;
    }
    return true;
}

bool FileNeedsUpdate(const std::filesystem::path& path, const std::wstring& md5) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
    char digest[kMd5TextSize];
    if (!MD5File(path, digest)) return false;
    return !SameDigest(digest, md5);
}

bool IsHttpUrl(const std::wstring& url) {
    const std::wstring lower = LowerAscii(url);
    return lower.starts_with(L"http://") || lower.starts_with(L"https://");
}
