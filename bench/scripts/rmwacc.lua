local n = 60
local a, b, c = {}, {}, {}
for i = 0, n - 1 do
  a[i], b[i], c[i] = {}, {}, {}
  for j = 0, n - 1 do
    a[i][j] = (i * 3 + j) % 3 // 2
    b[i][j] = (i + j * 7) % 2
    c[i][j] = 0
  end
end
local total = 0
for round = 1, 3 do
  for i = 0, n - 1 do
    for j = 0, n - 1 do
      local s = round
      for k = 0, n - 1 do
        s = s + a[i][k] * b[k][j]
      end
      c[i][j] = s
    end
  end
  for i = 0, n - 1 do
    total = total + c[i][(i * 7 + round) % n]
  end
end
print(total)
