/*
 * Describes PDF annotations and signable documents to the runtime type information, converts
 * annotations to and from JSON, and frees the object tree. Ownership runs downwards through raw
 * pointers: the document list owns its documents, and each document owns its annotations.
 */
#include "project/pdf_annotations.h"
#include "platform/json/json_model.h"
#include "platform/rtti/declare.h"

namespace {
constexpr auto Public = rtti::Visibility::Public;
}

VORN_RTTI_CLASS_UNIT(TJSONPDFAnnotation, TObject, "UJSONPDFAnnotations")
{
    using A = TJSONPDFAnnotation;
    cls.field("annotationType", &A::annotationType).visibility(Public);
    cls.field("name", &A::name).visibility(Public);
    cls.field("linkedImageIndex", &A::linkedImageIndex).visibility(Public);
    cls.field("isCheckmarked", &A::isCheckmarked).visibility(Public);
    cls.field("text", &A::text).visibility(Public);
    cls.field("textFont", &A::textFont).visibility(Public);
    cls.field("textFontSize", &A::textFontSize).visibility(Public);
    cls.field("textMaxCharactersPerLine", &A::textMaxCharactersPerLine).visibility(Public);
    cls.field("textMaxLines", &A::textMaxLines).visibility(Public);
    cls.field("annotationIndex", &A::annotationIndex).visibility(Public);
    cls.field("pageIndex", &A::pageIndex).visibility(Public);
    cls.method("ToJSONString", &A::ToJSONString);
}

VORN_RTTI_CLASS_UNIT(TSignableDocument, TObject, "USignableDocuments")
{
    using D = TSignableDocument;
    cls.field("name", &D::name).visibility(Public);
    cls.field("pages", &D::pages).visibility(Public);
    cls.field("isSigned", &D::isSigned).visibility(Public);
    cls.field("isStoredAsPhotos", &D::isStoredAsPhotos).visibility(Public);
    cls.field("isPDF", &D::isPDF).visibility(Public);
    cls.field("documentType", &D::documentType).visibility(Public);
    // The date-time type is named explicitly here, while the other fields leave it to the member
    // pointer.
    cls.field("lastChanged", &D::lastChanged).type(rtti::dateTimeType()).visibility(Public);
    cls.field("pdfAnnotationItems", &D::pdfAnnotationItems).visibility(Public);
    cls.field("isPDFAnnotationsProcessed", &D::isPDFAnnotationsProcessed).visibility(Public);
    cls.field("pdfDocumentAnnotationCount", &D::pdfDocumentAnnotationCount).visibility(Public);
}

VORN_RTTI_CLASS_UNIT(TSignableDocuments, TObject, "USignableDocuments")
{
    cls.field("documents", &TSignableDocuments::documents).visibility(Public);
}

// Empty text, "null" and text the reader rejects with an Exception all give nullptr, so a caller
// cannot tell absent from malformed.
TJSONPDFAnnotation* TJSONPDFAnnotation::FromJSONString(const QString& json)
{
    if (json.isEmpty() || json == QLatin1String("null"))
        return nullptr;
    try {
        return json::JsonToNew<TJSONPDFAnnotation>(json);
    } catch (const Exception&) {
        return nullptr;
    }
}

QString TJSONPDFAnnotation::ToJSONString() const
{
    return json::ObjectToJson(this);
}

// Frees the annotations still in the list. One that is deleted elsewhere must be taken out first,
// and none may stand in two lists, or it would be deleted twice.
TSignableDocument::~TSignableDocument()
{
    for (TJSONPDFAnnotation* a : pdfAnnotationItems)
        delete a;
}

TSignableDocuments::~TSignableDocuments()
{
    // Deleting a document runs its destructor, which frees its annotations too, so pointers to
    // either end here.
    for (TSignableDocument* d : documents)
        delete d;
}
