{$FORM TAgainForm, Again.dfm}
var Depth, Other;
// Each handler raises its own event again (Cross: the event of a control
// of another form, whose handler raises this one's); Twice does it twice.
procedure Click(Sender);
begin
  Depth := Depth + 1;
  Sender.Click;
end;
procedure Twice(Sender);
begin
  Depth := Depth + 1;
  Sender.Click;
  Sender.Click;
end;
// Twice with many locals: the machine's own stack runs out before the
// native stack does.
procedure Roomy(Sender);
var a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, b0, b1, b2, b3, b4, b5, b6, b7, b8, b9;
begin
  Depth := Depth + 1;
  Sender.Click;
  Sender.Click;
end;
procedure Cross(Sender);
begin
  Depth := Depth + 1;
  Other.Click;
end;
procedure Text(Sender);
begin
  Depth := Depth + 1;
  Sender.Text := Sender.Text + 'x';
end;
procedure Lines(Sender);
begin
  Depth := Depth + 1;
  Sender.Lines.Add('x');
end;
procedure Width(Sender);
begin
  Depth := Depth + 1;
  Sender.Width := Sender.Width + 1;
end;
begin
end
