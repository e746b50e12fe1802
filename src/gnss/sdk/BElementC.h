#pragma once

class BEncoderC;

// One value of an SDK message tree: an atom, a list or a dictionary.
// The parent link names the container that holds the element (null for a
// root or a loose element); the decoders follow it back up, and a dictionary
// frees only the values that carry one.
class BElementC
{
public:
    explicit BElementC(BElementC* parent = nullptr) : m_parent(parent) {}
    virtual ~BElementC() = default;
    BElementC(const BElementC&) = delete;
    BElementC& operator=(const BElementC&) = delete;

    virtual int IsDictionary() const { return 0; }
    virtual void Encode(BEncoderC& encoder) const {}
    // A new element owned by the caller; a bare element copies to null.
    virtual BElementC* Clone() const { return nullptr; }
    // Debug listing on standard output; indent counts tabs.
    virtual void Print(int indent) const {}

    BElementC* GetParent() const { return m_parent; }
    void SetParent(BElementC* parent) { m_parent = parent; }

protected:
    BElementC* m_parent;
};
