/*
 * Builds the XML update list the tests hand to the updater, and the lowercase hex MD5 of some
 * content, so a test can list files with their true or deliberately wrong digest and size.
 */
#pragma once

#include <string>
#include <vector>

#include <QCryptographicHash>

// Builds update lists ("XMLUpdate.xml") for the tests.
struct ListedFile {
    std::string save;
    std::string url;
    std::string md5;
    std::string size;
    // Empty fields other than the URL are left out of the XML, so a test can drop any of them.
    std::string name = "file";
};

inline std::string Md5Of(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex().toStdString();
}

inline std::string UpdateListXml(const std::vector<ListedFile>& files) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
    for (const ListedFile& file : files) {
        xml += "  <File>";
        if (!file.name.empty()) xml += "<name>" + file.name + "</name>";
        if (!file.save.empty()) xml += "<save>" + file.save + "</save>";
        xml += "<URL>" + file.url + "</URL>";
        if (!file.md5.empty()) xml += "<md5>" + file.md5 + "</md5>";
        if (!file.size.empty()) xml += "<size>" + file.size + "</size>";
        xml += "</File>\n";
    }
    return xml + "</root>\n";
}
