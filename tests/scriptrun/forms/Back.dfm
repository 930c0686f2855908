object BackForm: TBackForm
  Width = 300
  Height = 200
end
