/*
 * Holds eight scalar fields and one array for each of their types, with the list in the params
 * struct naming them in wire order. The setters go through changeParam(), changeArray() and
 * changeItem() instead of assigning the fields. An array is filled in two steps: its count is set
 * first, then its items by index, because an item outside the count is not written. deallocate()
 * clears the arrays, and toString() prints the fields in the order of the wire list.
 */
#pragma once

#include "QorvexApi/user/cataloguemessage.h"
#include "QorvexApi/user/describe.h"

#include <QtGlobal>

namespace vorn::ruvo::user {

// One value of every wire type, then one array of every element type.
struct TestMessageParams
{
    // The Wire list reaches members through the pointers named in it, so a new field also needs an
    // entry there; the place of that entry, not of the declaration, sets its place on the wire.
    qint8 byteParam = 0;
    short shortParam = 0;
    int intParam = 0;
    long long longParam = 0;
    float floatParam = 0.0f;
    double doubleParam = 0.0;
    bool booleanParam = false;
    std::string stringParam;
    // The arrays follow the scalars type by type, so each element type here has a scalar field of
    // the same type above.
    wire::WireArray<qint8> byteArrayParam;
    wire::WireArray<short> shortArrayParam;
    wire::WireArray<int> intArrayParam;
    wire::WireArray<long long> longArrayParam;
    wire::WireArray<float> floatArrayParam;
    wire::WireArray<double> doubleArrayParam;
    wire::WireArray<bool> booleanArrayParam;
    wire::WireArray<std::string> stringArrayParam;
    using P = TestMessageParams;
    using Wire = wire::FieldList<
        wire::F<wire::Int8, &P::byteParam>, wire::F<wire::Int16, &P::shortParam>,
        wire::F<wire::Int32, &P::intParam>, wire::F<wire::Int64, &P::longParam>,
        wire::F<wire::Float, &P::floatParam>, wire::F<wire::Double, &P::doubleParam>,
        wire::F<wire::Bool, &P::booleanParam>, wire::F<wire::String, &P::stringParam>,
        wire::F<wire::Array<qint8>, &P::byteArrayParam>, wire::F<wire::Array<short>, &P::shortArrayParam>,
        wire::F<wire::Array<int>, &P::intArrayParam>, wire::F<wire::Array<long long>, &P::longArrayParam>,
        wire::F<wire::Array<float>, &P::floatArrayParam>, wire::F<wire::Array<double>, &P::doubleArrayParam>,
        wire::F<wire::Array<bool>, &P::booleanArrayParam>,
        wire::F<wire::Array<std::string>, &P::stringArrayParam>>;
};

// Id 11: exercises every encoding.
class TestMessage : public CatalogueMessage<TestMessage, TestMessageParams>
{
public:
    static constexpr int MessageId = 11;
    static constexpr const char *MessageName = "TestMessage";
    using CatalogueMessage::CatalogueMessage;

    qint8 getByteParam() const { return byteParam; }
    // The field and the new value are handed over together, so the helper makes the change itself;
    // a plain assignment here would bypass it.
    void setByteParam(qint8 v) { changeParam(byteParam, v); }
    short getShortParam() const { return shortParam; }
    void setShortParam(short v) { changeParam(shortParam, v); }
    int getIntParam() const { return intParam; }
    void setIntParam(int v) { changeParam(intParam, v); }
    long long getLongParam() const { return longParam; }
    void setLongParam(long long v) { changeParam(longParam, v); }
    float getFloatParam() const { return floatParam; }
    void setFloatParam(float v) { changeParam(floatParam, v); }
    double getDoubleParam() const { return doubleParam; }
    void setDoubleParam(double v) { changeParam(doubleParam, v); }
    bool getBooleanParam() const { return booleanParam; }
    void setBooleanParam(bool v) { changeParam(booleanParam, v); }
    // Returns a reference into the message: it shows later setStringParam() calls and must not
    // outlive the message. Copy the string to keep it.
    const std::string &getStringParam() const { return stringParam; }
    void setStringParam(const std::string &v) { changeParam(stringParam, v); }

    // An index outside 0..count-1 reads as zero or empty and is not written.
    int getByteArrayParamCount() const { return byteArrayParam.count(); }
    qint8 getByteArrayParam(int i) const { return byteArrayParam.item(i); }
    // The count is a short, so 32767 is the largest that can be asked for; a larger int is
    // narrowed at the call, before this code sees it.
    void setByteArrayParamCount(short c) { changeArray(byteArrayParam, c); }
    void setByteArrayParam(int i, qint8 v) { changeItem(byteArrayParam, i, v); }
    int getShortArrayParamCount() const { return shortArrayParam.count(); }
    short getShortArrayParam(int i) const { return shortArrayParam.item(i); }
    void setShortArrayParamCount(short c) { changeArray(shortArrayParam, c); }
    void setShortArrayParam(int i, short v) { changeItem(shortArrayParam, i, v); }
    int getIntArrayParamCount() const { return intArrayParam.count(); }
    int getIntArrayParam(int i) const { return intArrayParam.item(i); }
    void setIntArrayParamCount(short c) { changeArray(intArrayParam, c); }
    // After setIntArrayParamCount(3) the indices 0, 1 and 2 can be set, while a value for index 3
    // is dropped.
    void setIntArrayParam(int i, int v) { changeItem(intArrayParam, i, v); }
    int getLongArrayParamCount() const { return longArrayParam.count(); }
    long long getLongArrayParam(int i) const { return longArrayParam.item(i); }
    void setLongArrayParamCount(short c) { changeArray(longArrayParam, c); }
    void setLongArrayParam(int i, long long v) { changeItem(longArrayParam, i, v); }
    int getFloatArrayParamCount() const { return floatArrayParam.count(); }
    float getFloatArrayParam(int i) const { return floatArrayParam.item(i); }
    void setFloatArrayParamCount(short c) { changeArray(floatArrayParam, c); }
    void setFloatArrayParam(int i, float v) { changeItem(floatArrayParam, i, v); }
    int getDoubleArrayParamCount() const { return doubleArrayParam.count(); }
    double getDoubleArrayParam(int i) const { return doubleArrayParam.item(i); }
    void setDoubleArrayParamCount(short c) { changeArray(doubleArrayParam, c); }
    void setDoubleArrayParam(int i, double v) { changeItem(doubleArrayParam, i, v); }
    int getBooleanArrayParamCount() const { return booleanArrayParam.count(); }
    bool getBooleanArrayParam(int i) const { return booleanArrayParam.item(i); }
    void setBooleanArrayParamCount(short c) { changeArray(booleanArrayParam, c); }
    void setBooleanArrayParam(int i, bool v) { changeItem(booleanArrayParam, i, v); }
    int getStringArrayParamCount() const { return stringArrayParam.count(); }
    // Returns a copy, unlike getStringParam(), so the result stays valid after the array is
    // changed or cleared.
    std::string getStringArrayParam(int i) const { return stringArrayParam.item(i); }
    void setStringArrayParamCount(short c) { changeArray(stringArrayParam, c); }
    void setStringArrayParam(int i, const std::string &v) { changeItem(stringArrayParam, i, v); }

    // Drops the array contents; the eight scalar fields, stringParam among them, keep their
    // values. To fill an array again, start with its count.
    void deallocate()
    {
        byteArrayParam.clear();
        shortArrayParam.clear();
        intArrayParam.clear();
        longArrayParam.clear();
        floatArrayParam.clear();
        doubleArrayParam.clear();
        booleanArrayParam.clear();
        stringArrayParam.clear();
        // The arrays are cleared directly, not through changeArray(), so the serialised mark has
        // to be taken back here by hand.
        setSerialised(false);
    }

    std::string toString() const override
    {
        // A named object, because the text is built over several statements and items() has to be
        // called on the same one each time.
        Describe d;
        d << "ByteParam: " << byteParam << ", ShortParam: " << shortParam << ", IntParam: " << intParam
          << ", LongParam: " << longParam << ", FloatParam: " << floatParam
          << ", DoubleParam: " << doubleParam << ", BooleanParam: " << booleanParam
          << ", StringParam: " << stringParam;
        // Opens the first array's brace. Each statement after this one closes a brace and, except
        // for the last, opens the next, so adding or moving an array means changing the labels of
        // neighbouring statements too.
        d << ", ByteArrayParam: {";
        d.items(byteArrayParam.items()) << "}, ShortArrayParam: {";
        d.items(shortArrayParam.items()) << "}, IntArrayParam: {";
        d.items(intArrayParam.items()) << "}, LongArrayParam: {";
        d.items(longArrayParam.items()) << "}, FloatArrayParam: {";
        d.items(floatArrayParam.items()) << "}, DoubleArrayParam: {";
        d.items(doubleArrayParam.items()) << "}, BooleanArrayParam: {";
        d.items(booleanArrayParam.items()) << "}, StringArrayParam: {";
        d.items(stringArrayParam.items()) << "}";
        return d.str();
    }
};

} // namespace vorn::ruvo::user
