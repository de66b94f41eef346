#pragma once
// Providers and their regions without widgets: the list statements by region, the
// queries' descriptions, the delete refusals, Move, and the stored documents.

#include <QString>

namespace kv {

class TKVQuery;

inline constexpr const char* kRegionRoot = "G001";
inline constexpr const char* kAutoProviderCode = "厂商资料管理";

// Whether provider codes are numbered by year (the setting "厂商资料管理").
bool IsAutoProviderCode();

// The list condition of a region: with onlyThisRegion the region alone (the root
// then lists nothing), otherwise the region and every region below it; empty for
// the whole list.
QString ProviderRegionFilter(const QString& regionId, bool onlyThisRegion);
QString ProviderListSql(const QString& filter);   // ordered by code
QString ProviderFindHead(const QString& filter);  // the find conditions follow

// Field descriptions, checks and automatic values of the provider row; with
// autoCode the code is numbered by year.
void DescribeProviderQuery(TKVQuery& q, bool autoCode);
void DescribeRegionQuery(TKVQuery& q, const QString& priorId);
// Creator and editor stamps (today, the current user) and the provider's generated
// values, set again before each add and edit; the query keeps its statement.
void StampProviderAudit(TKVQuery& q, bool autoCode);
void StampSideAudit(TKVQuery& q, TKVQuery* master);
void StampRegionAudit(TKVQuery& q, const QString& priorId);

// The side tables keyed to the provider of master (its PROVIDER_RECORD_ID).
void DescribeContactQuery(TKVQuery& q, TKVQuery* master);
void DescribeNoteQuery(TKVQuery& q, TKVQuery* master);
void DescribeFileQuery(TKVQuery& q, TKVQuery* master);
void DescribeTruckQuery(TKVQuery& q, TKVQuery* master);

// Delete of a provider: documents, contacts, then dealings refuse it.
QString ProviderDeleteRefusal(const QString& providerRecordId);
// Delete of a region: the root, children, providers filed under it.
QString RegionDeleteRefusal(const QString& regionId, bool isRoot, bool hasChildren);
// Whether the region table holds any region.
bool HasProviderRegions();
// Moves a provider to a region; documents keep the region they copied.
bool MoveProvider(const QString& providerRecordId, const QString& regionId);
QString RegionName(const QString& regionId);

// Whether the provider may be changed from the picker: created by this user or today.
bool ProviderChangeableFromPicker(const QString& createName, const QString& createDate, const QString& userName,
                                  const QString& today);

// Stored documents live in the picture folder under their record id.
QString ProviderFilePath(const QString& fileRecordId);
// Copies the chosen file beside the stored one and then replaces it, so a failed
// copy leaves the old file as it was.
bool StoreProviderFile(const QString& fileRecordId, const QString& sourceFile);
bool RemoveProviderFile(const QString& fileRecordId);
// Copies the stored file to target (replacing it); false when it is missing or fails.
bool ExportProviderFile(const QString& fileRecordId, const QString& target);
// The stored file copied into the temporary folder under its saved name; empty on failure.
QString ProviderFileViewCopy(const QString& fileRecordId, const QString& saveName);

}  // namespace kv
