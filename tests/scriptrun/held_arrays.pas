{ Arrays and texts held by variables and by Variant elements, copied,
  swapped and stored over one another: an array shared by two holders keeps
  its values when one of them changes it (in a variable, in an element, at
  either index of two), an array stored into an element of itself, a text
  stored over the last holder of an array, nested arrays, entries of a heap
  swapped whole inside loops. }

function Show(a: Variant): string;
var i: Integer;
begin
  if VarIsArray(a) then
  begin
    Result := '[';
    for i := VarArrayLowBound(a, 1) to VarArrayHighBound(a, 1) do
    begin
      if i > VarArrayLowBound(a, 1) then Result := Result + ' ';
      Result := Result + Show(a[i]);
    end;
    Result := Result + ']';
  end
  else if VarIsEmpty(a) then Result := 'e'
  else Result := VarToStr(a);
end;

procedure SharedVariables;
var a, b, c, s, t: Variant; i: Integer;
begin
  a := [1, 2, 3];
  b := a;
  b[0] := 9;
  c := b;
  t := c;
  c[1] := 8;
  WriteLn('shared: ' + Show(a) + ' ' + Show(b) + ' ' + Show(c) + ' ' + Show(t));
  // copied over a variable that holds another array (its holder given back)
  for i := 1 to 3 do
  begin
    t := a;
    a := b;
    b := t;
    a[2] := i;
  end;
  WriteLn('rotated: ' + Show(a) + ' ' + Show(b) + ' ' + Show(t));
  s := 'abc';
  t := s;
  s := s + 'd';
  a := t;
  t := a;
  WriteLn('texts: ' + s + ' ' + t + ' ' + Show(a));
end;

procedure SharedElements;
var h, a, keep, t: Variant; i: Integer;
begin
  h := VarArrayCreate([0, 3], 12);
  a := [5, 6];
  for i := 0 to 3 do
    h[i] := a;
  h[1][0] := 50;
  keep := h[2];
  h[2] := h[1];
  h[3] := [7, 8];
  t := h[3];
  h[3][1] := 80;
  WriteLn('elements: ' + Show(h) + ' a=' + Show(a) + ' keep=' + Show(keep) + ' t=' + Show(t));
  // a text stored over the last holder of an array, in an element and in
  // a variable
  h[3] := 'text';
  t := 'other';
  keep := h[0];
  h[0] := keep[1];
  WriteLn('over arrays: ' + Show(h) + ' keep=' + Show(keep) + ' t=' + t);
end;

procedure IntoItself;
var a, b: Variant;
begin
  a := [1, 2, 3];
  a[0] := a;
  WriteLn('into itself: ' + Show(a));
  b := a[0];
  a[0] := 4;
  b[2] := 30;
  a[1] := b;
  WriteLn('taken out: ' + Show(a) + ' ' + Show(b));
end;

procedure Nested;
var n, m, k: Variant;
begin
  n := [[1, 2], [3, [4, 5]], 'six'];
  m := n[1];
  k := m[1];
  k[0] := 40;
  m[0] := 30;
  WriteLn('nested: ' + Show(n) + ' ' + Show(m) + ' ' + Show(k));
  n[1][1] := m;
  m[1][1] := 50;
  WriteLn('nested again: ' + Show(n) + ' ' + Show(m));
  n[0] := n[2];
  n[2] := n[1][1];
  WriteLn('nested moved: ' + Show(n));
end;

{ A heap of [key, tag] pairs sifted by whole swaps, then every entry
  changed through the heap: the temporaries keep what they held. }
procedure Heap;
var heap, t, top, last: Variant; i, p, c, size, seed: Integer; line: string;
begin
  heap := VarArrayCreate([1, 40], 12);
  size := 0;
  seed := 7;
  for i := 1 to 40 do
  begin
    seed := (seed * 1103 + 12345) mod 65536;
    size := size + 1;
    heap[size] := [seed mod 100, i];
    c := size;
    while c > 1 do
    begin
      p := c div 2;
      if heap[p][0] <= heap[c][0] then Break;
      t := heap[p]; heap[p] := heap[c]; heap[c] := t;
      c := p;
    end;
  end;
  last := t;
  line := '';
  while size > 0 do
  begin
    top := heap[1];
    heap[1] := heap[size];
    size := size - 1;
    p := 1;
    while p * 2 <= size do
    begin
      c := p * 2;
      if (c < size) and (heap[c + 1][0] < heap[c][0]) then c := c + 1;
      if heap[p][0] <= heap[c][0] then Break;
      t := heap[p]; heap[p] := heap[c]; heap[c] := t;
      p := c;
    end;
    top[0] := -1;
    line := line + ' ' + IntToStr(top[1]);
  end;
  WriteLn('heap order:' + line);
  for i := 1 to 40 do
    heap[i][0] := 0;
  WriteLn('after: ' + Show(last) + ' ' + Show(t) + ' ' + Show(top) + ' ' + Show(heap[40]));
end;

{ Texts swapped in an array of texts and of Variants. }
procedure TextSwaps;
var w, t: Variant; i, j: Integer;
begin
  w := ['pear', 'fig', 'apple', 'kiwi', 'date'];
  for i := 0 to 3 do
    for j := 0 to 3 - i do
      if w[j] > w[j + 1] then
      begin
        t := w[j]; w[j] := w[j + 1]; w[j + 1] := t;
      end;
  t := t + '!';
  WriteLn('texts sorted: ' + Show(w) + ' ' + t);
end;

begin
  SharedVariables;
  SharedElements;
  IntoItself;
  Nested;
  Heap;
  TextSwaps;
end.
