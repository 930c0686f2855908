uses OnceUnit;
// A form whose OnDestroy frees its owner (a panel of another form, that
// form, the panel's form) as the script frees it, or the panel its owner
// lies on as a click's handler frees the owner: each goes once.
var g, p, b, c, f, i, owners;
begin
  owners := ['panel', 'form', 'panel''s form'];
  for i := 0 to 2 do begin
    g := TOnceForm.Create(nil); g.Name := 'Holder' + IntToStr(i);
    p := TPanel.Create(g); p.Parent := g;
    if i = 1 then f := TOnceForm.Create(g) else f := TOnceForm.Create(p);
    f.Name := 'Owned' + IntToStr(i);
    f.Way := 'owner';
    if i = 2 then f.Way := 'owner''s owner';
    f.Free;
    WriteLn('freed, its owner the ' + owners[i]);
    try p.Name := 'x'; except WriteLn('panel gone'); end;
    try g.Free; except WriteLn('holder gone'); end;
  end;
  g := TOnceForm.Create(nil); g.Name := 'Holder3';
  p := TPanel.Create(g); p.Parent := g;
  b := TPanel.Create(g); b.Parent := p;
  f := TOnceForm.Create(b); f.Name := 'Owned3'; f.Way := 'victim'; f.Victim := p;
  c := TButton.Create(g); c.Parent := g; c.OnClick := 'Frees'; g.Victim := b;
  c.Click;
  try p.Name := 'x'; except WriteLn('parent gone'); end;
  g.Free;
  WriteLn('end');
end
