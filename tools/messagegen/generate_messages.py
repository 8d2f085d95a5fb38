#!/usr/bin/env python3
"""Generates the game message and wire record classes from their layout table.

Usage: generate_messages.py <layouts.txt> <out.h> <out.cpp> [<out2.cpp> ...]

Each class gets a script-runtime struct with one field per layout entry, an
encoder and a decoder written from the same field list (so both directions
agree by construction), its script declaration (fields in layout order with
their MessageField markers, Serialize and Read) and a row in the class table.
Stated sizes are checked against the sizes the fields add up to.
"""
import re
import sys

NUM = {'u8': ('uint8_t', 1, 'U1'), 'i8': ('int8_t', 1, 'I1'), 'bool': ('bool', 1, 'Boolean'),
       'i16': ('int16_t', 2, 'I2'), 'u16': ('uint16_t', 2, 'U2'), 'i32': ('int32_t', 4, 'I4'),
       'u32': ('uint32_t', 4, 'U4'), 'i64': ('int64_t', 8, 'I8'), 'u64': ('uint64_t', 8, 'U8'),
       'f32': ('float', 4, 'R4')}
# The byte codec reader of each number word.
READER = {'u8': 'ReadByte', 'i8': 'ReadByte', 'bool': 'ReadBool', 'i16': 'ReadInt16', 'u16': 'ReadUInt16',
          'i32': 'ReadInt32', 'u32': 'ReadUInt32', 'i64': 'ReadInt64', 'u64': 'ReadUInt64', 'f32': 'ReadFloat'}
# Field kinds as the class table names them (kept in step with MessageRegistry.h).
KIND = {'number': 0, 'text': 1, 'array': 2, 'record': 3, 'records': 4, 'list': 5, 'recordlist': 6}


def fail(msg):
    sys.stderr.write('generate_messages: %s\n' % msg)
    sys.exit(1)


def parse(path):
    classes = []
    for lineno, line in enumerate(open(path, encoding='utf-8'), 1):
        line = line.strip()
        if not line or line.startswith('#'):
            continue
        head, _, body = line.partition(':')
        words = head.split()
        if words[0] == 'record' and len(words) == 4:
            c = dict(kind='record', name=words[1], letter=words[2], id=0, form=0, stated=words[3])
        elif words[0] == 'message' and len(words) == 5:
            c = dict(kind='message', name=words[1], letter='', id=int(words[2], 16), form=int(words[3]), stated=words[4])
        else:
            fail('%s:%d: cannot read the class line' % (path, lineno))
        c['fields'] = [f.strip() for f in body.split(',') if f.strip()]
        c['line'] = lineno
        classes.append(c)
    return classes


def field_info(word, records):
    m = re.match(r'^list of (\w+)$', word)
    if m:
        e = m.group(1)
        if e in NUM:
            return dict(kind='list', elem=e)
        if e in records:
            return dict(kind='recordlist', elem=e)
        fail('unknown list element ' + e)
    m = re.match(r'^text\[(\d+)\]$', word)
    if m:
        return dict(kind='text', count=int(m.group(1)))
    m = re.match(r'^(\w+)\[(\d+)\]$', word)
    if m:
        e, n = m.group(1), int(m.group(2))
        if e in NUM:
            return dict(kind='array', elem=e, count=n)
        if e in records:
            return dict(kind='records', elem=e, count=n)
        fail('unknown array element ' + e)
    if word in NUM:
        return dict(kind='number', elem=word)
    if word in records:
        return dict(kind='record', elem=word)
    fail('unknown field word ' + word)


def main():
    if len(sys.argv) < 4:
        fail('usage: generate_messages.py <layouts.txt> <out.h> <out.cpp> [<out2.cpp> ...]')
    classes = parse(sys.argv[1])
    records = {c['name']: c for c in classes if c['kind'] == 'record'}
    names = set()
    for c in classes:
        if c['name'] in names:
            fail('class %s listed twice' % c['name'])
        names.add(c['name'])
        c['finfo'] = [field_info(w, records) for w in c['fields']]
        for i, f in enumerate(c['finfo']):
            if f['kind'] in ('list', 'recordlist') and i != len(c['finfo']) - 1:
                fail('%s: a list must be the last field' % c['name'])

    # Fixed sizes (a list counts as its 4-byte count) and variability.
    done = {}

    def size_of(name):
        if name in done:
            return done[name]
        c = records[name]
        done[name] = measure(c)
        return done[name]

    def measure(c):
        total, variable = 0, False
        for f in c['finfo']:
            k = f['kind']
            if k == 'number':
                total += NUM[f['elem']][1]
            elif k == 'text':
                total += f['count']
            elif k == 'array':
                total += NUM[f['elem']][1] * f['count']
            elif k == 'record':
                s, v = size_of(f['elem'])
                total += s
                variable |= v
            elif k == 'records':
                s, v = size_of(f['elem'])
                total += s * f['count']
                variable |= v
            else:
                total += 4
                variable = True
        return total, variable

    for c in classes:
        s, v = measure(c)
        if c['kind'] == 'message':
            s += 2
        c['size'], c['variable'] = s, v
        if c['stated'] == 'variable':
            if not v:
                fail('%s: stated variable but has a fixed layout' % c['name'])
        elif v or int(c['stated']) != s:
            fail('%s: stated %s bytes, the layout adds up to %d' % (c['name'], c['stated'], s))
    # Minimum element sizes of lists, for the count check.
    def min_size(name):
        return size_of(name)[0]

    h = []
    h.append('// Generated from Game/Net/Codec/MessageLayouts.txt by tools/messagegen; do not edit.')
    h.append('#pragma once')
    h.append('#include <cstdint>')
    h.append('#include "Game/Net/Codec/MessageRegistry.h"')
    h.append('namespace game::net {')
    for c in classes:
        h.append('struct %s;' % c['name'])
    for c in classes:
        h.append('struct %s : scriptruntime::Object {' % c['name'])
        if c['kind'] == 'message':
            h.append('    static constexpr uint16_t kId = 0x%04X;' % c['id'])
        h.append('    static constexpr int32_t kSize = %d;%s' % (c['size'], ' // without list elements' if c['variable'] else ''))
        h.append('    static constexpr bool kVariable = %s;' % ('true' if c['variable'] else 'false'))
        for i, f in enumerate(c['finfo'], 1):
            k = f['kind']
            if k == 'number':
                t = NUM[f['elem']][0]
            elif k == 'text':
                t = 'scriptruntime::String*'
            elif k == 'record':
                t = f['elem'] + '*'
            else:
                t = 'scriptruntime::Array*'
            h.append('    %s field%d;' % (t, i))
        h.append('    static void Encode(%s* o, WireWriter& w);' % c['name'])
        h.append('    static void Decode(%s* o, ByteSpan b, int32_t& p);' % c['name'])
        h.append('    scriptruntime::Array* Serialize();')
        h.append('    scriptruntime::Object* Read(scriptruntime::Object* target, int32_t& position, scriptruntime::Array* data);')
        h.append('};')
    h.append('} // namespace game::net')

    code = {}
    for c in classes:
        o = code.setdefault(c['name'], [])
        n = c['name']
        o.append('void %s::Encode(%s* o, WireWriter& w)' % (n, n))
        o.append('{')
        for i, f in enumerate(c['finfo'], 1):
            k, fn = f['kind'], 'o->field%d' % i
            if k == 'number':
                o.append('    w.Put<%s>(%s);' % (NUM[f['elem']][0], fn))
            elif k == 'text':
                o.append('    if (!%s) sr::WriteBarrier(&%s, EmptyText());' % (fn, fn))
                o.append('    w.PutText(%s, %d);' % (fn, f['count']))
            elif k == 'array':
                t = NUM[f['elem']][0]
                o.append('    if (!%s) sr::WriteBarrier(&%s, sr::NewArray(PrimitiveClassOf<%s>(), %d));' % (fn, fn, t, f['count']))
                o.append('    w.PutArray<%s>(%s);' % (t, fn))
            elif k == 'record':
                o.append('    if (!%s) sr::WriteBarrier(&%s, NewRecord<%s>());' % (fn, fn, f['elem']))
                o.append('    %s::Encode(%s, w);' % (f['elem'], fn))
            elif k == 'records':
                o.append('    if (!%s) sr::WriteBarrier(&%s, NewRecordArray<%s>(%d));' % (fn, fn, f['elem'], f['count']))
                o.append('    EncodeRecords<%s>(%s, w);' % (f['elem'], fn))
            elif k == 'list':
                t = NUM[f['elem']][0]
                o.append('    w.Put<int32_t>(ArrayLength(%s));' % fn)
                o.append('    if (!%s) sr::WriteBarrier(&%s, sr::NewArray(PrimitiveClassOf<%s>(), 0));' % (fn, fn, t))
                o.append('    w.PutArray<%s>(%s);' % (t, fn))
            else:
                o.append('    w.Put<int32_t>(ArrayLength(%s));' % fn)
                o.append('    if (!%s) sr::WriteBarrier(&%s, NewRecordArray<%s>(0));' % (fn, fn, f['elem']))
                o.append('    EncodeRecords<%s>(%s, w);' % (f['elem'], fn))
        o.append('}')
        # Every field is read through the byte codec at the caller's position;
        # the first is read before the target is checked, so a target of
        # another class consumes it and then fails.
        o.append('void %s::Decode(%s* o, ByteSpan b, int32_t& p)' % (n, n))
        o.append('{')
        if not c['finfo']:
            o.append('    (void)o; (void)b; (void)p;')
        for i, f in enumerate(c['finfo'], 1):
            k = f['kind']
            if k == 'number':
                e = f['elem']
                expr = '%s(ByteCodec::%s(b, p))' % (NUM[e][0], READER[e]) if e == 'i8' else 'ByteCodec::%s(b, p)' % READER[e]
            elif k == 'text':
                expr = 'ReadTextField(b, p, %d)' % f['count']
            elif k == 'array':
                expr = 'ReadNumberArray<%s>(b, p, %d)' % (NUM[f['elem']][0], f['count'])
            elif k == 'record':
                expr = 'DecodePooledRecord<%s>(b, p)' % f['elem']
            elif k == 'records':
                expr = 'DecodeRecords<%s>(b, p, %d)' % (f['elem'], f['count'])
            elif k == 'list':
                t = NUM[f['elem']][0]
                expr = 'ReadNumberArray<%s>(b, p, MessageDecoder::ReadCount(b, p, sizeof(%s)))' % (t, t)
            else:
                expr = 'DecodeRecords<%s>(b, p, MessageDecoder::ReadCount(b, p, %d))' % (f['elem'], max(1, min_size(f['elem'])))
            value = expr
            if i == 1:
                o.append('    auto v1 = %s;' % expr)
                o.append('    if (!o) RaiseNullReference("decoding into an object of another class");')
                value = 'v1'
            if k == 'number':
                o.append('    o->field%d = %s;' % (i, value))
            else:
                o.append('    sr::WriteBarrier(&o->field%d, %s);' % (i, value))
        o.append('}')
        o.append('sr::Array* %s::Serialize() { return SerializeWith<%s>(this); }' % (n, n))
        o.append('sr::Object* %s::Read(sr::Object* target, int32_t& position, sr::Array* data) { return ReadWith<%s>(target, position, data); }' % (n, n))
    # Class table.
    o = []
    o.append('namespace {')
    for c in classes:
        n = c['name']
        rows = []
        for i, f in enumerate(c['finfo'], 1):
            k = f['kind']
            elem = f.get('elem', '')
            prim = 'sr::ElementType::%s' % NUM[elem][2] if elem in NUM else 'sr::ElementType::Void'
            if k == 'text':
                prim = 'sr::ElementType::String'
            rec = '"%s"' % elem if elem in records else 'nullptr'
            count = f.get('count', 1 if k in ('number', 'record') else 0)
            rows.append('{"field%d", WireFieldKind(%d), %s, %d, %s}' % (i, KIND[k], prim, count, rec))
        o.append('const WireFieldInfo k%sFields[] = {%s};' % (n, ', '.join(rows) if rows else '{}'))
    o.append('} // namespace')
    o.append('const std::vector<MessageClassInfo>& AllMessageClasses()')
    o.append('{')
    o.append('    static const std::vector<MessageClassInfo> table = {')
    for c in classes:
        n = c['name']
        o.append('        {"%s", "%s", %s, 0x%04X, %d, %d, %s, &sr::ClassOf<%s>::Get, &EncodeAs<%s>, &DecodeAs<%s>, k%sFields, %d},' % (
            n, c['letter'], 'true' if c['kind'] == 'message' else 'false', c['id'], c['form'], c['size'],
            'true' if c['variable'] else 'false', n, n, n, n, len(c['finfo'])))
    o.append('    };')
    o.append('    return table;')
    o.append('}')
    table = o
    # Script declarations.
    decls = {}
    for c in classes:
        n = c['name']
        o = decls.setdefault(n, [])
        o.append('QUELT_SCRIPT_CLASS(game::net::%s, game::net::kMessageAssembly, game::net::kMessageNamespace, "%s")' % (n, n))
        o.append('{')
        o.append('    using T = game::net::%s;' % n)
        o.append('    decl.Implements(::scriptruntime::TypeRef::Named(game::net::kMessageNamespace, "INetMessage"));')
        for i, f in enumerate(c['finfo'], 1):
            k = f['kind']
            elem = f.get('elem', '')
            if k == 'number':
                tr = '::scriptruntime::TypeRef::Primitive(::scriptruntime::ElementType::%s)' % NUM[elem][2]
                length = 1
            elif k == 'text':
                tr = '::scriptruntime::TypeRef::Primitive(::scriptruntime::ElementType::String)'
                length = f['count']
            elif k == 'record':
                tr = '::scriptruntime::TypeRef::Named(game::net::kMessageNamespace, "%s")' % elem
                length = 1
            elif k in ('array', 'list'):
                tr = '::scriptruntime::TypeRef::ArrayOf(::scriptruntime::TypeRef::Primitive(::scriptruntime::ElementType::%s))' % NUM[elem][2]
                length = f['count'] if k == 'array' else 0
            else:
                tr = '::scriptruntime::TypeRef::ArrayOf(::scriptruntime::TypeRef::Named(game::net::kMessageNamespace, "%s"))' % elem
                length = f['count'] if k == 'records' else 0
            o.append('    decl.Field("field%d", %s, ::scriptruntime::kFieldAttrPublic, ::scriptruntime::detail::MemberOffset(&T::field%d));' % (i, tr, i))
            o.append('    game::net::MarkMessageField(decl, %d);' % length)
        o.append('    decl.Method<&T::Serialize>("Serialize").Method<&T::Read>("Read", {"target", "position", "data"});')
        o.append('}')
    with open(sys.argv[2], 'w', encoding='utf-8') as f:
        f.write('\n'.join(h) + '\n')
    # The classes are spread over the .cpp outputs so that they compile in parallel.
    outputs = sys.argv[3:]
    per = (len(classes) + len(outputs) - 1) // len(outputs)
    for part, path in enumerate(outputs):
        chunk = classes[part * per:(part + 1) * per]
        o = ['// Generated from Game/Net/Codec/MessageLayouts.txt by tools/messagegen; do not edit.',
             '#include "GameMessages.h"',
             '#include "Game/Net/Codec/MessageFactory.h"',
             '#include "Platform/ScriptRuntime/ClassDecl.h"',
             'namespace game::net {',
             'namespace sr = scriptruntime;']
        for c in chunk:
            o += code[c['name']]
        if part == 0:
            o += table
        o.append('} // namespace game::net')
        for c in chunk:
            o += decls[c['name']]
        with open(path, 'w', encoding='utf-8') as f:
            f.write('\n'.join(o) + '\n')


if __name__ == '__main__':
    main()
