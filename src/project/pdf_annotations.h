#pragma once
// Annotation fields of signable documents (signature, check mark, text,
// date) and the signable documents of an audit file.
#include "platform/rtti/object.h"
#include <QStringList>
#include <vector>

class TJSONPDFAnnotation : public TObject {
    VORN_CLASS(TJSONPDFAnnotation)
public:
    QString annotationType;
    QString name;
    int32_t linkedImageIndex = 0;
    bool isCheckmarked = false;
    QString text;
    QString textFont;
    double textFontSize = 0;
    int32_t textMaxCharactersPerLine = 0;
    int32_t textMaxLines = 0;
    int32_t annotationIndex = 0;
    int32_t pageIndex = 0;

    // nullptr for an empty text, null, or any text that cannot be read.
    static TJSONPDFAnnotation* FromJSONString(const QString& json);
    QString ToJSONString() const;
};

class TSignableDocument : public TObject {
    VORN_CLASS(TSignableDocument)
public:
    TSignableDocument() = default;
    TSignableDocument(const TSignableDocument&) = delete;
    TSignableDocument& operator=(const TSignableDocument&) = delete;
    ~TSignableDocument() override;

    QString name;
    QStringList pages;
    bool isSigned = false;
    bool isStoredAsPhotos = false;
    bool isPDF = false;
    QString documentType;
    double lastChanged = 0;  // date-time
    std::vector<TJSONPDFAnnotation*> pdfAnnotationItems;
    bool isPDFAnnotationsProcessed = false;
    int32_t pdfDocumentAnnotationCount = 0;
};

class TSignableDocuments : public TObject {
    VORN_CLASS(TSignableDocuments)
public:
    TSignableDocuments() = default;
    TSignableDocuments(const TSignableDocuments&) = delete;
    TSignableDocuments& operator=(const TSignableDocuments&) = delete;
    ~TSignableDocuments() override;

    std::vector<TSignableDocument*> documents;
};
