#pragma once
#include <QByteArray>

#include <memory>

// libxlsxwriter keeps each part of a workbook in a working file until it zips them, and checks
// none of the writes to those files: a full disk gives a workbook with parts cut short that it
// reports as complete. While an object of this class lives, the working files the library makes
// on its thread are side files beside the workbook (never in TMPDIR; anonymous where the file
// system allows, so a killed export leaves nothing a sweep does not know), and the first failed
// write or read of any of them is kept.
class XlsxWorkingFiles
{
public:
    // target: the workbook's final name, as bytes; the working files go into its folder.
    explicit XlsxWorkingFiles(const QByteArray &target);
    ~XlsxWorkingFiles();   // working files the library did not close are dropped
    XlsxWorkingFiles(const XlsxWorkingFiles &) = delete;
    XlsxWorkingFiles &operator=(const XlsxWorkingFiles &) = delete;

    // The folder to hand the library as its tmpdir option.
    char *folder();
    // 0 when every working file was made, written and read back whole; else the first errno.
    int error() const;
    // How many working files the library made through this object.
    int made() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};
