// The enciphered preferences file: reading, writing and the per-installation and per-user values.
#include "engine/core/prefs.h"

#include "engine/core/byte_order.h"
#include "engine/core/file.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/safe_write.h"
#include "engine/core/stored_file.h"
#include "engine/core/xml_node.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Keeps values by installation and user in memory and stores them as one stream of tagged records.
// The constructor runs Load, which fills mSections and points mCurrent at this installation's
// section; the getters and setters work on that section, while Save writes them all. A record is a
// 4-byte tag, a little-endian length and its data, enciphered except for "USER". "IKEY" opens an
// installation, "USER" a numbered section in it, and "KVPR" gives that section one value, so the
// order of records carries meaning. mLoadFault ties the two directions together: a file that could
// not be read blocks Save.
constexpr uint32_t kMaxRecordLength = 4194304;
// Far beyond what a thousand players' values take; a larger file is not read.
constexpr size_t kMaxPrefsBytes = 8 << 20;
const char kPrefsFile[] = "user:prefs.dat";
// The constant is there for the call in its initialiser, which runs at static initialisation;
// nothing reads it.
[[maybe_unused]] const bool kPrefsFileDeclared = DeclareSavedFile("prefs.dat");

// The terminating zero is included, and the "KVPR" check in Load relies on it.
std::vector<uint8_t> StringToBytes(const TString& text) {
    const char* bytes = text.CStr();
    return std::vector<uint8_t>(bytes, bytes + text.Length() + 1);
}

void AppendLittleEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The whole text of a small file, or false when it does not open.
bool ReadWholeText(const char* name, TString* text) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(name, &bytes, SIZE_MAX, kFileReadText))
        return false;
    *text = TString(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    // A file that opens but is empty also gives true, which is how Load tells an empty install.txt
    // from a missing one.
    return true;
}

// The checksum the older form stored beside its enciphered text.
int32_t OldFormChecksum(const TString& text) {
    uint32_t sum = 0;
    for (int i = 0; i < text.Length(); ++i) {
        // The widening is signed, so a byte from 0x80 up also fills the bits above it: 0xE9 in
        // first place adds 0xFFFFFFE9. Unsigned widening would make stored sums of such texts
        // fail.
        const int32_t widened = static_cast<signed char>(text.CharAt(i));
        // Every fourth character lands in the same byte. The text "ab" gives 0x61 ^ 0x6200 =
        // 0x6261, which is 25185 in decimal.
        sum ^= uint32_t(widened) << (8 * (i % 4));
    }
    return static_cast<int32_t>(sum);
}

}  // namespace

// The settings have to be in place before construction, since they are read only here. An empty
// encryption key is logged, but loading goes on.
TPrefs::TPrefs(bool saveEnabled)
    : mCipher(GetGlobalSetting(kSettingEncryptionKey)),
      mKey(GetGlobalSetting(kSettingEncryptionKey)),
      mFileName(kPrefsFile),
      mSaveEnabled(saveEnabled) {
    if (mKey.IsEmpty())
        LogPrintf("ERROR: No encryption key set before TPrefs construction!");
    mInstallKey = GetGlobalSetting(kSettingInstallKey);
    if (mInstallKey.IsEmpty())
        mInstallKey = "unknown";
    Load();
}

TPrefs::~TPrefs() = default;

void TPrefs::SelectSection(const TString& installKey) {
    // Lowered, so that names differing only in case share one section.
    mInstallKey = installKey.Lowered();
    // The lookup makes a missing section, so Save finds mInstallKey among the sections and writes
    // the matching record that Load demands. The pointer stays valid while other sections are
    // added, because a std::map does not move its elements.
    mCurrent = &mSections[mInstallKey];
}

void TPrefs::Load() {
    TString installText;
    const bool haveInstallFile = ReadWholeText("install.txt", &installText);
    // An install.txt that is there but empty means that the preferences file itself names the
    // installation.
    const bool installFromPrefs = haveInstallFile && installText.IsEmpty();
    if (haveInstallFile && !installText.IsEmpty())
        mInstallKey = installText;
    // Done before the first return, so that mCurrent points at a section even when there is no
    // file to read.
    SelectSection(mInstallKey);
    mLoadFault = LoadFault::None;

    const TStoredFile stored = ReadStoredFile(mFileName, kMaxPrefsBytes);
    // A missing file is no fault: the sections start empty and Save may create it.
    if (stored.state == TStoredFileState::Missing)
        return;
    if (stored.state == TStoredFileState::Unreadable) {
        mLoadFault = LoadFault::Unreadable;
        LogPrintf("TPrefs::Load: %s could not be read (%s); it is left as it is and not saved over in this run",
                  mFileName.CStr(), stored.reason.CStr());
        return;
    }
    const std::vector<uint8_t>& bytes = stored.bytes;
    // The current form begins with the tag "IKEY", so these two bytes are enough to tell the older
    // form.
    if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '>') {
        if (ImportXml()) {
            // Stores the imported values in the current form at once, so the next start takes the
            // normal path.
            Save();
        } else {
            mLoadFault = LoadFault::Damaged;
            LogPrintf("TPrefs::Load: %s is damaged (an older form whose check fails); it is kept until a player "
                      "changes something", mFileName.CStr());
        }
        return;
    }

    auto damaged = [this](const TString& reason) {
        mLoadFault = LoadFault::Damaged;
        LogPrintf("TPrefs::Load: %s is damaged (%s); what could be read is used, and the file is kept until a "
                  "player changes something", mFileName.CStr(), reason.CStr());
    };
    if (bytes.empty()) {
        damaged("it is empty");
        return;
    }
    size_t offset = 0;
    std::vector<uint8_t> payload;
    char tag[5];
    TString reason;
    if (!ReadRecord(bytes, &offset, payload, tag, &reason) || std::strcmp(tag, "IKEY") != 0) {
        // A failed read has set reason; a whole record with another tag has left it empty, hence
        // the fallback text.
        damaged(reason.IsEmpty() ? TString("it does not begin with an install record") : reason);
        return;
    }
    TString filling = TString(reinterpret_cast<const char*>(payload.data()), int(payload.size())).Lowered();
    if (installFromPrefs)
        SelectSection(filling);
    // A save writes the installation it names first among the others too: when none matches it,
    // either record is damaged, and with it perhaps the key a section is looked up by.
    const TString lastWriter = filling;
    bool lastWriterFound = false;
    Section* section = &mSections[filling];
    int user = 0;
    int usersSeen = 0;      // a save numbers an installation's user records 0, 1, 2 ...
    bool haveUser = false;  // a "KVPR" needs a "USER" before it in its installation

    while (offset < bytes.size()) {
        const size_t at = offset;
        if (!ReadRecord(bytes, &offset, payload, tag, &reason))
            break;
        // A damaged tag that still begins like a known one would drop its record unnoticed.
        if (std::strcmp(tag, "IKEY") != 0 && std::strcmp(tag, "USER") != 0 && std::strcmp(tag, "KVPR") != 0) {
            reason = TString::Format("an unknown record at byte %zu", at);
            break;
        }
        if (std::strcmp(tag, "IKEY") == 0) {
            filling = TString(reinterpret_cast<const char*>(payload.data()), int(payload.size())).Lowered();
            // An installation that appears twice goes on filling the same section, later values
            // replacing earlier ones.
            section = &mSections[filling];
            lastWriterFound = lastWriterFound || filling == lastWriter;
            // Without this reset a value could be filed under the former installation's user
            // number, perhaps past the end of the new section.
            haveUser = false;
            usersSeen = 0;
        } else if (std::strcmp(tag, "USER") == 0) {
            if (payload.size() != 2) {
                reason = TString::Format("a user record of %zu bytes", payload.size());
                break;
            }
            // The low byte comes first: the bytes 2 and 1 give 258.
            user = payload[0] | (payload[1] << 8);
            if (user > kPrefsMaxUserIndex) {
                reason = TString::Format("user index %d is too large", user);
                break;
            }
            // A changed index would move a player's values to another player, or to none.
            if (user != usersSeen) {
                reason = TString::Format("user index %d at byte %zu where %d belongs", user, at, usersSeen);
                break;
            }
            ++usersSeen;
            // Only grows the section: it may already be longer if the installation appeared
            // earlier in the file.
            if (int(section->size()) < user + 1)
                section->resize(size_t(user) + 1);
            haveUser = true;
        } else if (std::strcmp(tag, "KVPR") == 0) {
            // The stored key length counts the key's zero. Key "ab" with value "7" is 3, 0, 'a',
            // 'b', 0, '7', 0: the length is 3, the key's zero is at index 4 and the value starts
            // at index 5.
            const size_t keyLength = payload.size() >= 2 ? size_t(payload[0] | (payload[1] << 8)) : 0;
            // Both texts must end in a zero inside the payload, because the TString constructions
            // below are given no length. A value needs at least its own zero, so a payload that
            // ends with the key is refused.
            if (keyLength == 0 || payload.size() < keyLength + 2 || payload[keyLength + 1] != 0 ||
                payload.size() == keyLength + 2 || payload.back() != 0) {
                reason = "a malformed value record";
                break;
            }
            if (!haveUser) {
                reason = TString::Format("a value record before any user record of \"%s\"", filling.CStr());
                // Skips this value and reads on. reason stays set, so the file still counts as
                // damaged at the end.
                continue;
            }
            const TString key(reinterpret_cast<const char*>(payload.data() + 2));
            const TString value(reinterpret_cast<const char*>(payload.data() + 2 + keyLength));
            (*section)[size_t(user)][key] = value;
        }
    }
    // Asked only when no record failed, since a reading that broke off may not have reached the
    // matching installation.
    if (reason.IsEmpty() && !lastWriterFound)
        reason = "the first install record names no installation in the file";
    if (!reason.IsEmpty())
        damaged(reason);
}

// On success offset stands at the next record and payload holds the plain data. On failure reason
// is never empty, which Load depends on.
bool TPrefs::ReadRecord(const std::vector<uint8_t>& bytes, size_t* offset, std::vector<uint8_t>& payload,
                        char (&tag)[5], TString* reason) {
    const size_t at = *offset;
    if (bytes.size() - at < 8) {
        *reason = TString::Format("it ends inside a record header at byte %zu", at);
        return false;
    }
    std::memcpy(tag, bytes.data() + at, 4);
    tag[4] = '\0';
    const uint32_t length = ReadLittleEndian32(bytes.data() + at + 4);
    if (length == 0 || length > kMaxRecordLength) {
        *reason = TString::Format("a record length of %u at byte %zu", length, at);
        return false;
    }
    // Written as a subtraction so that no sum can overflow; the header check above keeps the left
    // side from falling below zero.
    if (bytes.size() - at - 8 < length) {
        *reason = TString::Format("it is cut off inside a record at byte %zu", at);
        return false;
    }
    payload.assign(bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + length));
    *offset = at + 8 + length;
    // User records are stored plain. Only the first letter is tested here, and Load compares the
    // whole tag afterwards.
    if (tag[0] == 'U')
        return true;
    const int plainLength = mCipher.Decrypt(payload.data(), int(length), payload.data(), int(length), false);
    // A save pads with 1 to 8 bytes: another amount is a damaged last block.
    const int64_t padding = int64_t(length) - mCipher.GetOutputLength();
    // For a length of 16, 11 plain bytes leave 5 of padding and pass, while 7 would leave 9 and
    // fail.
    if (plainLength != 0 || mCipher.GetOutputLength() < 1 || padding < 1 || padding > 8) {
        *reason = TString::Format("a record at byte %zu does not decipher", at);
        return false;
    }
    // The data was deciphered in place, so the padding still stands behind it and is cut off here.
    payload.resize(size_t(mCipher.GetOutputLength()));
    return true;
}

void TPrefs::AppendEnciphered(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& plain) {
    // This call has no output buffer and only yields the enciphered length, which must be written
    // ahead of the data; the second call fills the space.
    const int sealedLength = mCipher.Encrypt(plain.data(), int(plain.size()), nullptr, 0, false);
    out.insert(out.end(), tag, tag + 4);
    AppendLittleEndian32(out, uint32_t(sealedLength));
    // Kept as an index, because the resize may move the buffer.
    const size_t at = out.size();
    out.resize(at + size_t(sealedLength));
    mCipher.Encrypt(plain.data(), int(plain.size()), out.data() + at, sealedLength, false);
}

void TPrefs::AppendValues(std::vector<uint8_t>& out, const Section& section) {
    // Sections without values get their record too. A gap in the numbers would make Load stop at
    // the next user.
    for (size_t index = 0; index < section.size(); ++index) {
        // Goes out unenciphered with a data length of 2, low byte first, as ReadRecord and Load
        // expect.
        out.insert(out.end(), {'U', 'S', 'E', 'R', 2, 0, 0, 0, uint8_t(index), uint8_t(index >> 8)});
        for (const auto& [key, value] : section[index]) {
            const uint32_t keyLength = uint32_t(key.Length()) + 1;
            std::vector<uint8_t> plain = {uint8_t(keyLength), uint8_t(keyLength >> 8)};
            const std::vector<uint8_t> keyBytes = StringToBytes(key), valueBytes = StringToBytes(value);
            plain.insert(plain.end(), keyBytes.begin(), keyBytes.end());
            plain.insert(plain.end(), valueBytes.begin(), valueBytes.end());
            AppendEnciphered(out, "KVPR", plain);
        }
    }
}

bool TPrefs::Save() {
    // Saving that is switched off counts as success, so callers see no failure.
    if (!mSaveEnabled)
        return true;
    // What could not be read may be intact: writing now would replace it with what little we hold.
    if (mLoadFault == LoadFault::Unreadable) {
        if (!mRefusalLogged)
            LogPrintf("TPrefs::Save: %s could not be read at start, so nothing is saved over it in this run",
                      mFileName.CStr());
        mRefusalLogged = true;
        return false;
    }
    std::vector<uint8_t> out;
    // This leading record carries no values; it tells Load which installation saved last.
    AppendEnciphered(out, "IKEY", StringToBytes(mInstallKey));
    for (const auto& [installKey, section] : mSections) {
        AppendEnciphered(out, "IKEY", StringToBytes(installKey));
        AppendValues(out, section);
    }

    // Without a user folder the name would land in the file system's root.
    if (GetUserFolder().IsEmpty()) {
        LogPrintf("TPrefs::Save: no user folder for %s", mFileName.CStr());
        return false;
    }
    // Only a disk file can hold them: a name served from memory or a pack is no place to save.
    TPathTarget target;
    if (!ResolvePath(mFileName, false, &target) || target.kind != TPathTarget::Kind::Disk) {
        LogPrintf("TPrefs::Save: %s is not a disk file, nothing saved", mFileName.CStr());
        return false;
    }
    // Through a temporary file: a crash or a full disk mid-write never costs the old file.
    if (!WriteFileReplacing(mFileName, out.data(), out.size()))
        return false;  // WriteFileReplacing said why
    // The file now holds what memory holds, so earlier damage no longer counts and LoadedWhole
    // gives true.
    mLoadFault = LoadFault::None;
    return true;
}

TString TPrefs::GetString(const TString& key, const TString& defaultValue, int user) const {
    // The global user -1 becomes element 0 and user 0 element 1. An unknown user or key yields the
    // default and creates nothing.
    const int index = user + 1;
    if (mCurrent == nullptr || index < 0 || index >= int(mCurrent->size()))
        return defaultValue;
    const ValueMap& values = (*mCurrent)[size_t(index)];
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

int TPrefs::GetInt(const TString& key, int defaultValue, int user) const {
    // The default travels as text too, so stored and default values pass through the same
    // conversion.
    return GetString(key, TString::Format("%d", defaultValue), user).ToInt();
}

void TPrefs::SetString(const TString& key, const TString& value, int user, bool saveNow) {
    // The loader refuses sections past this index, so none is made that could not be read back.
    if (user < -1 || user >= kPrefsMaxUserIndex) {
        LogPrintf("TPrefs::SetString: user %d out of range", user);
        return;
    }
    // The highest user allowed, 1023, gets index 1024, which is exactly the last one Load accepts.
    const size_t index = size_t(user + 1);
    // A user beyond the end brings the ones before it into being as empty sections, which keeps
    // the numbering whole.
    if (mCurrent->size() < index + 1)
        mCurrent->resize(index + 1);
    (*mCurrent)[index][key] = value;
    if (saveNow)
        Save();
}

void TPrefs::SetInt(const TString& key, int value, int user, bool saveNow) {
    SetString(key, TString::Format("%d", value), user, saveNow);
}

// Element 0 is the global section, so three elements mean two users.
int TPrefs::GetUserCount() const { return mCurrent == nullptr || mCurrent->empty() ? 0 : int(mCurrent->size()) - 1; }

void TPrefs::RemoveUser(int user) {
    // The range check keeps the global section from being erased: user 0 already refers to element
    // 1.
    if (user < 0 || user >= GetUserCount())
        return;
    mCurrent->erase(mCurrent->begin() + user + 1);
}

bool TPrefs::ImportXml() {
    TXmlNode document;
    bool imported = false;
    // With a key the file holds enciphered text in "data1" and its decimal checksum in "data2";
    // without one it is read as plain XML, and having a child is the only test.
    if (!mKey.IsEmpty()) {
        TXmlNode file;
        file.LoadFile(mFileName);
        TXmlNode* data1 = file.FindChild("data1");
        TXmlNode* data2 = file.FindChild("data2");
        if (data1 && data2) {
            const TString text = mCipher.DecryptString(data1->GetAttribute("data"));
            // An empty text is refused explicitly, since its checksum of 0 could match a stored 0.
            imported = !text.IsEmpty() &&
                       OldFormChecksum(text) == int32_t(std::strtol(data2->GetAttribute("data").CStr(), nullptr, 10));
            // Parsed only after the check. Otherwise document stays empty, no installation is
            // found, and the rest merely chooses the section.
            if (imported)
                document.Parse(text.CStr());
        }
    } else {
        document.LoadFile(mFileName);
        imported = document.GetChildCount() > 0;
    }

    // The install elements stand at the top, or one level down under a named root.
    std::vector<TXmlNode*> installs;
    auto collect = [&installs](TXmlNode& parent) {
        TString name;
        TXmlNode* child = nullptr;
        parent.BeginChildren();
        while (parent.NextChild(&name, &child)) {
            if (name == "install")
                installs.push_back(child);
        }
    };
    collect(document);
    if (installs.empty() && document.GetChildCount() > 0) {
        TXmlNode* root = nullptr;
        document.BeginChildren();
        // Stops at the first root that yields an install element; later roots are not searched.
        while (installs.empty() && document.NextChild(nullptr, &root))
            collect(*root);
    }

    TString installText;
    // Read again because an empty install.txt takes its key from the first install element, which
    // is known only now.
    if (ReadWholeText("install.txt", &installText)) {
        if (!installText.IsEmpty())
            mInstallKey = installText;
        else if (!installs.empty())
            mInstallKey = installs.front()->GetAttribute("qminstallkey");
    }

    for (TXmlNode* install : installs) {
        Section& section = mSections[install->GetAttribute("qminstallkey").Lowered()];
        size_t index = 0;
        TXmlNode* element = nullptr;
        install->BeginChildren();
        while (install->NextChild(nullptr, &element) && index <= size_t(kPrefsMaxUserIndex)) {
            // An element's position is its number: the first child is the global section, the
            // second is user 0.
            if (section.size() < index + 1)
                section.resize(index + 1);
            TString key, value;
            element->BeginAttributes();
            while (element->NextAttribute(&key, &value))
                section[index][key] = value;
            ++index;
        }
    }
    // mInstallKey may have changed since Load chose a section, so mCurrent has to be set anew
    // before anyone reads or saves.
    SelectSection(mInstallKey);
    return imported;
}
