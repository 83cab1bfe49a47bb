#include "script/DWSysESClass.h"

#include "expr/Endian.h"
#include "expr/loadfile/Crc32.h"
#include "foundation/QTxFiles.h"
#include "foundation/QTxProcess.h"
#include "foundation/SaveDevice.h"
#include "foundation/TextUtils.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

struct Method
{
    const char *name;
    const char *helpName;
    int argumentCount;
    const char *help;
};

// Indexed by DWSysESClass::Id.
const Method methods[] = {
    {"renameFile", "DWSys.prototype.renameFile", 2,
     "<b>DWSys.renameFile(oldPath, newPath)</b> renames file <i>oldPath</i> to be <i>newPath</i>."},
    {"copyFile", "DWSys.prototype.copyFile", 2,
     "<b>DWSys.copyFile(srcPath, destPath)</b> copies file <i>srcPath</i> to <i>destPath</i>."},
    {"removeFile", "DWSys.prototype.removeFile", 1,
     "<b>DWSys.removeFile(path)</b> deletes file <i>path</i>."},
    {"fileExists", "DWSys.prototype.fileExists", 1,
     "<b>DWSys.fileExists(path)</b> returns true if file <i>path</i> exists."},
    {"fileSize", "DWSys.prototype.fileSize", 1,
     "<b>DWSys.fileSize(path)</b> return the number of bytes in file <i>path</i>."},
    {"makeDirectory", "DWSys.prototype.makeDirectory", 1,
     "<b>DWSys.makeDirectory(path)</b> create the directory <i>path</i>."},
    {"removeDirectory", "DWSys.prototype.removeDirectory", 1,
     "<b>DWSys.removeDirectory(path)</b> remove the directory <i>path</i>."},
    {"writeStringToFile", "DWSys.prototype.writeStringToFile", 2,
     "<b>DWSys.writeStringToFile(path, string)</b> creates a file <i>path</i> containing <i>string</i>."},
    {"readStringFromFile", "DWSys.prototype.readStringFromFile", 1,
     "<b>DWSys.readStringFromFile(path)</b> returns the string contained in the file <i>path</i>."},
    {"writeByteArrayToFile", "DWSys.prototype.writeByteArrayToFile", 2,
     "<b>DWSys.writeByteArrayToFile(path, array)</b> creates a file <i>path</i> containing the byte array "
     "<i>array</i>."},
    {"readByteArrayFromFile", "DWSys.prototype.readByteArrayFromFile", 1,
     "<b>DWSys.readByteArrayFromFile(path)</b> returns the byte array contained in the file <i>path</i>."},
    {"crc32", "DWSys.prototype.crc32", 1,
     "<b>DWSys.crc32(array)</b> returns the CRC-32 checksum of the byte array <i>array</i>. This function "
     "computes a CRC-32 checksum on a block of data using the standard CRC-32 polynomial (0x04C11DB7) with "
     "an initial value of 0xFFFFFFFF. Note that this implementation doesn't reflect the input or the output "
     "and the result is inverted."},
    {"run", "DWSys.prototype.run", 2,
     "<b>DWSys.run(cmd, wait)</b> runs command line <i>cmd</i> optionally waits for it to complete if "
     "<i>wait</i> is true."},
    {"getRunStdout", "DWSys.prototype.getRunStdout", 0,
     "<b>DWSys.getRunStdout()</b> returns the stdout output from the last <i>DWSys.run()</i> call."},
    {"getRunStderr", "DWSys.prototype.getRunStderr", 0,
     "<b>DWSys.getRunStderr()</b> returns the stderr output from the last <i>DWSys.run()</i> call."},
    {"packU32", "DWSys.prototype.packU32", 4,
     "<b>DWSys.packU32(array, offset, number, le)</b> packs <i>number</i> into the <i>array</i> at "
     "<i>offset</i>."},
    {"unpackU32", "DWSys.prototype.unpackU32", 3,
     "<b>DWSys.unpackU32(array, offset, le)</b> returns the number unpacked from the <i>array</i> at "
     "<i>offset</i>."},
};

ESValue string(const QString &text)
{
    return ESValue::fromString(ESStringPool::intern(text));
}

ESString *indexName(quint64 index)
{
    return ESStringPool::intern(QString::number(index));
}

// The files written here go to a temporary file that replaces the old one only once it is
// complete; where the directory takes no new file, the old one is written in place.

// Writes every byte-array argument from index 1 on (at least one: a missing one is the
// undefined the call supplies, which raises). The bytes written before a bad argument stay in
// the file, so the file is committed before the error goes on.
bool writeByteArrays(ESContext *context, const QString &path, int argc, const ESValue *args)
{
    QTx::SaveDevice file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int last = argc > 2 ? argc : 2;
    try {
        for (int i = 1; i < last; ++i) {
            int count = 0;
            std::unique_ptr<std::uint8_t[]> bytes(context->toByteArray(args[i], count));
            if (count > 0 && file.write(reinterpret_cast<const char *>(bytes.get()), count) != count)
                return false;
        }
    } catch (...) {
        file.commit();
        throw;
    }
    return file.commit();
}

} // namespace

ESObject *DWSysESClass::installScriptObject(ESContext *context)
{
    ESObject *object = ESClass::installScriptObject(context);
    int id = 0;
    for (const Method &m : methods) {
        biinst(context, object, Builtin(m.name, m.helpName, m.argumentCount, false, id, m.help),
               context->functionPrototype, this);
        ++id;
    }
    return object;
}

void DWSysESClass::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    auto path = [&](int i) { return context->toString(args[i]); };
    switch (function->builtinId) {
    case RenameFile:
        // The paths go to the system in its file-name encoding, as for every other file method.
        args[0] = ESValue::fromBool(::rename(QFile::encodeName(path(0)).constData(),
                                             QFile::encodeName(path(1)).constData()) == 0);
        return;
    case CopyFile:
        args[0] = ESValue::fromBool(QTx::copyFile(path(0), path(1), false));
        return;
    case RemoveFile:
        args[0] = ESValue::fromBool(QTx::removeFile(path(0)));
        return;
    case FileExists:
        args[0] = ESValue::fromBool(QFileInfo::exists(path(0)));
        return;
    case FileSize: {
        QFile file(path(0));
        args[0] = ESValue::fromNumber(file.open(QIODevice::ReadOnly) ? double(std::uint32_t(file.size())) : 0.0);
        return;
    }
    case MakeDirectory:
        args[0] = ESValue::fromBool(QTx::makeDir(path(0)));
        return;
    case RemoveDirectory:
        args[0] = ESValue::fromBool(QTx::removeDir(path(0)));
        return;
    case WriteStringToFile: {
        QTx::SaveDevice file(path(0));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            args[0] = ESValue::fromBool(false);
            return;
        }
        const QString text = context->toString(args[1]);
        {
            QTextStream stream(&file);
            stream.setEncoding(QStringConverter::System);
            stream << text;
        }
        args[0] = ESValue::fromBool(file.commit());
        return;
    }
    case ReadStringFromFile: {
        QFile file(path(0));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            args[0] = ESValue();
            return;
        }
        QTextStream stream(&file);
        stream.setEncoding(QStringConverter::System);
        args[0] = string(stream.readAll());
        return;
    }
    case WriteByteArrayToFile:
        args[0] = ESValue::fromBool(writeByteArrays(context, path(0), argc, args));
        return;
    case ReadByteArrayFromFile: {
        QFile file(path(0));
        if (!file.open(QIODevice::ReadOnly)) {
            args[0] = ESValue();
            return;
        }
        // A read that fails or comes up short (the file shrank, a device error) gives undefined
        // rather than a partial array.
        const qint64 size = file.size();
        const QByteArray bytes = file.read(size);
        if (bytes.size() != size) {
            args[0] = ESValue();
            return;
        }
        args[0] = context->fromByteArray(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                         int(bytes.size()));
        return;
    }
    case Crc32: {
        int count = 0;
        std::unique_ptr<std::uint8_t[]> bytes(context->toByteArray(args[0], count));
        args[0] = count > 0 ? ESValue::fromNumber(calc_crc32(bytes.get(), count)) : ESValue();
        return;
    }
    case Run: {
        const bool wait = context->toBoolean(args[1]);
        if (wait) {
            m_stdout.clear();
            m_stderr.clear();
        }
        const QStringList words = dequotify(context->toString(args[0]));
        // The child always runs to its end; only a waiting run collects its output.
        const int status = QTx::spawnProcess(words, true, QString(), false, wait ? &m_stdout : nullptr,
                                             wait ? &m_stderr : nullptr);
        args[0] = ESValue::fromNumber(status);
        return;
    }
    case GetRunStdout:
        args[0] = string(m_stdout.join(QLatin1Char('\n')));
        return;
    case GetRunStderr:
        args[0] = string(m_stderr.join(QLatin1Char('\n')));
        return;
    case PackU32: {
        if (!ESContext::isobj(args[0]))
            return;
        ESObject *array = args[0].object;
        const quint64 offset = context->toUint32(args[1]);
        const std::uint32_t number = context->toUint32(args[2]);
        const bool le = context->toBoolean(args[3]);
        unsigned char bytes[4];
        Endian::packUINT32(bytes, 0, number, le ? Endian::Little : Endian::Big);
        for (int i = 0; i < 4; ++i)
            context->put(array, indexName(offset + i), ESValue::fromNumber(bytes[i]));
        args[0] = ESValue();
        return;
    }
    case UnpackU32: {
        if (!ESContext::isobj(args[0]))
            return;
        ESObject *array = args[0].object;
        const quint64 offset = context->toUint32(args[1]);
        const bool le = context->toBoolean(args[2]);
        unsigned char bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = context->toUint8(context->get(array, indexName(offset + i)));
        args[0] = ESValue::fromNumber(Endian::unpackUINT32(bytes, 0, le ? Endian::Little : Endian::Big));
        return;
    }
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}
