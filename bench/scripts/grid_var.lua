local n = 200
local a, b = {}, {}
for i = 0, n - 1 do
  a[i], b[i] = {}, {}
  for j = 0, n - 1 do a[i][j] = (i * 31 + j * 17) % 100; b[i][j] = 0 end
end
for pass = 1, 3 do
  for i = 1, n - 2 do
    for j = 1, n - 2 do
      b[i][j] = (a[i - 1][j] + a[i + 1][j] + a[i][j - 1] + a[i][j + 1] + a[i][j] * 3) // 7
    end
  end
  for i = 1, n - 2 do
    for j = 1, n - 2 do a[i][j] = b[i][j] end
  end
end
local total = 0
for i = 0, n - 1 do
  for j = 0, n - 1 do total = total + a[i][j] end
end
print(total)
