#pragma once
#include "platform/messagebox.h"

#include <QString>
#include <functional>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A fresh folder under /tmp, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / std::string(name); }

private:
    std::filesystem::path m_path;
};

std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, std::string_view bytes);

// Records the message boxes shown while it lives instead of showing them.
class MessageRecorder {
public:
    struct Message {
        QString text;
        QString caption;
        MessageIcon icon;
        QString detail = {};   // the line under the text, when the box has one
    };
    MessageRecorder();
    ~MessageRecorder();
    std::vector<Message> messages;
    // Called as each box is shown, while the code that shows it waits for OK.
    std::function<void(const Message&)> onMessage;

private:
    MessageBoxHandler m_previous;
    MessageBoxDetailHandler m_previousDetail;
};

// Copies the repository's assets (or a part of them) into a folder, to make a program folder.
void copyAssets(const std::filesystem::path& target, std::string_view only = {});

// Becomes an unprivileged user in a child process to run 'body'; returns its exit code.
// Root ignores file permissions, so tests of unwritable files run their writes this way.
int runAsNobody(const std::function<int()>& body);
