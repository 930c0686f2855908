{$FORM TSelfForm, SelfForm.dfm}
var Made;

procedure FormCreate(Sender);
begin
  Made := TEdit.Create(Self);
  Made.Parent := Self;
  Made.Text := 'made in ' + Self.Caption;
  Lbl.Caption := Self.Name;
end;

function Hello(Who): String;
begin
  Result := 'Hello ' + Who + ' from ' + Caption + ' (' + Made.Text + ')';
end;

var f: TSelfForm;
begin
  f := TSelfForm.Create(nil);
  WriteLn(f.Made.Text);
  WriteLn(f.Lbl.Caption);
  WriteLn(f.Hello('main'));
  f.Caption := 'Renamed';
  WriteLn(f.Hello('again'));
  f.Free;
end
