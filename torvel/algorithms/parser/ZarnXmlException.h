#pragma once

#include <exception>
#include <string>

namespace torvel {

// An error found in a model or property file. what() reads
// "Error while parsing: <description> (<type message>)"; subclasses only say
// what kind of error it is through errorTypeMsg().
class ZarnXmlException : public std::exception {
public:
    explicit ZarnXmlException(std::string description);
    ~ZarnXmlException() override;

    // The composed text is kept in the exception, so it stays valid as long
    // as the exception lives and is the same on every call.
    const char* what() const noexcept override;
    virtual std::string errorTypeMsg() const;
    virtual std::string errorDescription() const;

private:
    std::string mDescription;
    mutable std::string mMessage;  // composed on first use: errorTypeMsg is virtual
};

namespace parser {

// The XML library failed or could not be set up, or a reference could not be
// resolved.
class ZarnXmlParserException : public ZarnXmlException {
public:
    using ZarnXmlException::ZarnXmlException;
    std::string errorTypeMsg() const override;
};

// The document is not XML the library accepts.
class ZarnInvalidXmlException : public ZarnXmlException {
public:
    using ZarnXmlException::ZarnXmlException;
    std::string errorTypeMsg() const override;
};

// Well-formed XML whose content is not a valid model or property.
class ZarnXmlCorruptedZarnException : public ZarnXmlException {
public:
    using ZarnXmlException::ZarnXmlException;
    std::string errorTypeMsg() const override;
};

// Two flags that must not both be set.
class MutualExclusiveException : public ZarnXmlCorruptedZarnException {
public:
    MutualExclusiveException(std::string description, std::string firstName, std::string secondName);
    std::string errorTypeMsg() const override;

private:
    std::string mFirstName;
    std::string mSecondName;
};

// A type name the package does not declare.
class UnknownTypeException : public ZarnXmlCorruptedZarnException {
public:
    UnknownTypeException(std::string description, std::string typeName);
    std::string errorTypeMsg() const override;

private:
    std::string mTypeName;
};

// Something other than what was expected stands in the file.
class ZarnXmlUnexpected_Exception : public ZarnXmlException {
public:
    ZarnXmlUnexpected_Exception(std::string expected, std::string found, std::string description);
    std::string errorTypeMsg() const override;
    // The kind of thing that was unexpected: "node" or "value".
    virtual std::string whatIsMissing() const = 0;

private:
    std::string mExpected;
    std::string mFound;
};

// An element of the wrong name.
class ZarnXmlUnexpectedNodeException : public ZarnXmlUnexpected_Exception {
public:
    using ZarnXmlUnexpected_Exception::ZarnXmlUnexpected_Exception;
    std::string whatIsMissing() const override;
};

// Element or attribute content that does not convert.
class ZarnXmlUnexpectedValueException : public ZarnXmlUnexpected_Exception {
public:
    using ZarnXmlUnexpected_Exception::ZarnXmlUnexpected_Exception;
    std::string whatIsMissing() const override;
};

// A required child element is missing.
class ZarnXmlNodeMissingException : public ZarnXmlException {
public:
    ZarnXmlNodeMissingException(std::string childName, std::string parentName, std::string description);
    std::string errorTypeMsg() const override;

private:
    std::string mChildName;
    std::string mParentName;
};

}  // namespace parser
}  // namespace torvel
