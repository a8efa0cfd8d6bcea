// Draws the skin's pictures and icons and writes them as PNG files and as the C source
// of the skin library, which holds them by type and id behind one lookup function.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include <QBuffer>
#include <QGuiApplication>

#include "SkinPainter.h"
#include "tools/common/CheckedFile.h"
#include "tools/common/ToolCommandLine.h"

namespace {

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void WriteArray(std::ostream& out, const std::string& name, const QByteArray& bytes) {
    out << "static const unsigned char " << name << "[] = {";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % 20 == 0) out << "\n ";
        out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
    }
    out << "\n};\n";
}

int Paint(const std::filesystem::path& pictureFolder, const std::filesystem::path& sourceFile) {
    // Both are made first, so that a place that cannot be written is told before any drawing.
    std::filesystem::create_directories(pictureFolder);
    CheckedFile sourceOut(sourceFile);
    const SkinPainter painter;
    const std::map<std::string, std::map<int, QImage>> types = {{"PNG", painter.Pictures()}, {"ICON", painter.Icons()}};

    std::ostringstream source;
    source << "/* Written by skin_painter: the skin's pictures and icons. */\n#include <cstddef>\n#include <cstring>\n\n";
    std::string table;
    for (const auto& [type, images] : types) {
        for (const auto& [id, image] : images) {
            const QByteArray png = Png(image);
            const std::string name = type + "_" + std::to_string(id);
            // Written by a checked write: QImage::save into a file reports success even when the disk
            // took none of the bytes.
            CheckedFile::WriteWhole(pictureFolder / (name + ".png"), {png.constData(), static_cast<size_t>(png.size())});
            WriteArray(source, name, png);
            table += "    {\"" + type + "\", " + std::to_string(id) + ", " + name + ", sizeof " + name + "},\n";
        }
    }
    source << "\nnamespace {\nstruct Resource {\n    const char* type;\n    int id;\n    const unsigned char* data;\n    std::size_t size;\n};\n}  // namespace\n\n"
           << "static const struct Resource kResources[] = {\n" << table << "};\n\n"
           << "extern \"C\" __attribute__((visibility(\"default\"))) int OrbelleFindResource(const char* type, int id,\n"
           << "                                                                        const unsigned char** data, std::size_t* size) {\n"
           << "    for (std::size_t i = 0; i < sizeof kResources / sizeof kResources[0]; ++i) {\n"
           << "        if (kResources[i].id == id && type && std::strcmp(kResources[i].type, type) == 0) {\n"
           << "            *data = kResources[i].data;\n"
           << "            *size = kResources[i].size;\n"
           << "            return 1;\n"
           << "        }\n"
           << "    }\n"
           << "    return 0;\n"
           << "}\n";
    sourceOut.Write(source.str());
    sourceOut.Close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const ToolCommandLine commandLine(
        argc, argv, {"PICTURE_FOLDER SOURCE_FILE"},
        "Draws the skin's pictures and icons into PICTURE_FOLDER as PNG files, and into\n"
        "SOURCE_FILE as the C source of the skin library.");
    commandLine.ExpectPlain(2, 2);
    // Drawing needs fonts, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return commandLine.Run([&] { return Paint(commandLine[0], commandLine[1]); });
}
